# Prints every record of a dBASE table with .SMT memos as read by the Perl
# XBase module: deletion mark, then the fields joined by "|"; memo fields as
# their length and hex bytes.
use strict;
use warnings;
use XBase;

my $table = XBase->new($ARGV[0]) or die XBase->errstr;
my @types = $table->field_types;
for my $i (0 .. $table->last_record) {
    my ($deleted, @values) = $table->get_record($i);
    die $table->errstr unless defined $deleted;
    my @out;
    for my $k (0 .. $#values) {
        my $v = defined $values[$k] ? $values[$k] : '';
        if ($types[$k] eq 'M') {
            push @out, length($v) . ':' . unpack('H*', $v);
        } else {
            $v =~ s/\s+$//;
            push @out, $v;
        }
    }
    print(($deleted ? '*' : ' ') . join('|', @out) . "\n");
}
$table->close;
