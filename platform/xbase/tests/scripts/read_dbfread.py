# Prints every live record of a dBASE table as read by python3-dbfread.
import sys
from dbfread import DBF

for record in DBF(sys.argv[1], char_decode_errors="strict"):
    values = []
    for value in record.values():
        if isinstance(value, str):
            values.append(value.rstrip())
        elif isinstance(value, float):
            values.append("%.2f" % value)
        elif value is None:
            values.append("")
        else:
            values.append(str(value))
    print(" " + "|".join(values))
