"""Prints the cells of a workbook's first sheet as xlrd reads them, as JSON:
{"sheets": N, "rows": [[["number", 1200.0], ["text", "김"], ...], ...]}.
A cell's kind is "number", "text", "blank", "empty", "date", "boolean" or
"error". Ends with 3 and a line on stderr when xlrd is missing.

usage: xls_cells.py FILE.XLS
"""

import argparse
import json
import sys

try:
    import xlrd
except ImportError:
    print("python3-xlrd is not installed", file=sys.stderr)
    sys.exit(3)

KINDS = {
    xlrd.XL_CELL_NUMBER: "number",
    xlrd.XL_CELL_TEXT: "text",
    xlrd.XL_CELL_BLANK: "blank",
    xlrd.XL_CELL_EMPTY: "empty",
    xlrd.XL_CELL_DATE: "date",
    xlrd.XL_CELL_BOOLEAN: "boolean",
    xlrd.XL_CELL_ERROR: "error",
}


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("file", metavar="FILE.XLS")
    a = p.parse_args()
    book = xlrd.open_workbook(a.file)
    sheet = book.sheet_by_index(0)
    rows = [[[KINDS.get(c.ctype, str(c.ctype)), c.value] for c in sheet.row(r)] for r in range(sheet.nrows)]
    json.dump({"sheets": book.nsheets, "rows": rows}, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
