# Prints every record of a dBASE table as read by python3-dbf:
# deletion mark, then the fields joined by "|" (text right-trimmed, UTF-8).
import sys
import dbf

table = dbf.Table(sys.argv[1])
table.open(dbf.READ_ONLY)
for record in table:
    values = []
    for value in record:
        if isinstance(value, str):
            values.append(value.rstrip())
        elif isinstance(value, float):
            values.append("%.2f" % value)
        elif value is None:
            values.append("")
        else:
            values.append(str(value))
    print(("*" if dbf.is_deleted(record) else " ") + "|".join(values))
table.close()
