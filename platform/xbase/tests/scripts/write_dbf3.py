# Writes a dBASE III table with python3-dbf (code page 949) for our reader.
import sys
import dbf

table = dbf.Table(sys.argv[1], "NAME C(20); AMT N(10,0); PRICE N(9,2)",
                  dbf_type="db3", codepage="cp949")
table.open(dbf.READ_WRITE)
table.append(("홍길동", 1200, 3.5))
table.append(("똠햏 kim", -7, 0.25))
table.append(("", 0, 12345.67))
dbf.delete(table[1])
table.close()
