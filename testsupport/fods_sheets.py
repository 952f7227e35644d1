"""Workbooks for the sheet tests as a shop's spreadsheet program saves them:
sheets written here as flat ODF spreadsheets (.fods) and converted by a
headless LibreOffice (package libreoffice-calc-nogui) with a profile of its
own.

  import fods_sheets as fods
  fods.make(outdir, {"reader": [["코드", 1200, ("date", "2026-12-01")], ...]}, xlsx=["reader"])

A cell is one of:
  "text"                                a text cell
  123 or 0.5                            a number cell
  ("date", "2026-12-01")                a date cell shown as a date
  ("formula", "of:=[.D2]*2", 2000)      a number formula with its computed result
  ("textformula", 'of:="a"&"b"', "ab")  a text formula with its result
  ("empty",)                            a cell holding an empty string
  ("span", n, cell)                     `cell` merged over n columns of its row
  ("rows", n, cell)                     `cell` merged over n rows of its column
  ("covered",)                          a cell under a merge
  None                                  no cell
"""

import os
import shutil
import subprocess
import tempfile
from xml.sax.saxutils import escape

HEAD = """<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"
 xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:automatic-styles>
<number:date-style style:name="N1"><number:year number:style="long"/><number:text>-</number:text><number:month number:style="long"/><number:text>-</number:text><number:day number:style="long"/></number:date-style>
<style:style style:name="ce1" style:family="table-cell" style:data-style-name="N1"/>
</office:automatic-styles>
<office:body><office:spreadsheet>
"""
TAIL = "</office:spreadsheet></office:body></office:document>\n"


def _quoted(formula):
    return escape(formula, {'"': "&quot;"})


def cell(c):
    if c is None:
        return "<table:table-cell/>"
    if isinstance(c, str):
        return '<table:table-cell office:value-type="string"><text:p>%s</text:p></table:table-cell>' % escape(c)
    if isinstance(c, (int, float)):
        return ('<table:table-cell office:value-type="float" office:value="%s"><text:p>%s</text:p>'
                "</table:table-cell>" % (c, c))
    kind = c[0]
    if kind == "date":
        return ('<table:table-cell table:style-name="ce1" office:value-type="date" office:date-value="%s">'
                "<text:p>%s</text:p></table:table-cell>" % (c[1], c[1]))
    if kind == "formula":
        return ('<table:table-cell table:formula="%s" office:value-type="float" office:value="%s">'
                "<text:p>%s</text:p></table:table-cell>" % (_quoted(c[1]), c[2], c[2]))
    if kind == "textformula":
        return ('<table:table-cell table:formula="%s" office:value-type="string" office:string-value="%s">'
                "<text:p>%s</text:p></table:table-cell>" % (_quoted(c[1]), escape(c[2]), escape(c[2])))
    if kind == "empty":
        return '<table:table-cell office:value-type="string"><text:p></text:p></table:table-cell>'
    if kind == "span":
        return cell(c[2]).replace("<table:table-cell", '<table:table-cell table:number-columns-spanned="%d"' % c[1], 1)
    if kind == "rows":
        return cell(c[2]).replace("<table:table-cell", '<table:table-cell table:number-rows-spanned="%d"' % c[1], 1)
    if kind == "covered":
        return "<table:covered-table-cell/>"
    raise ValueError(c)


def table(name, rows):
    out = ['<table:table table:name="%s">' % escape(name)]
    for r in rows:
        out.append("<table:table-row>" + "".join(cell(c) for c in r) + "</table:table-row>\n")
    out.append("</table:table>")
    return "".join(out)


def write(path, rows, more=()):
    """The sheet `rows` as the first sheet of a flat ODF spreadsheet at
    `path`; `more` gives further sheets as (name, rows)."""
    with open(path, "w", encoding="utf-8") as f:
        f.write(HEAD + table("Sheet1", rows) + "".join(table(n, r) for n, r in more) + TAIL)


def row(n, filled):
    """A row of `n` cells with the cells of `filled` ({column: cell}) set."""
    r = [None] * n
    for i, v in filled.items():
        r[i] = v
    return r


def convert(paths, to, outdir, work):
    """One LibreOffice run converting `paths` with the filter `to` (such as
    "xls:MS Excel 97" or "xlsx:Calc MS Excel 2007 XML") into `outdir`; its
    profile lives in `work`."""
    run = ["soffice", "-env:UserInstallation=file://%s" % os.path.join(work, "profile"), "--headless", "--norestore"]
    subprocess.run(run + ["--convert-to", to, "--outdir", outdir] + list(paths), check=True,
                   stdout=subprocess.DEVNULL)


def make(outdir, sheets, xlsx=(), xlsx_names=None):
    """Every sheet of `sheets` ({name: rows, or (rows, more)}) as name.xls in
    `outdir`, and those named in `xlsx` as name.xlsx too (or under the name
    `xlsx_names` gives, such as an .xlsx under an .xls name). Two
    LibreOffice runs at most; the work folder is removed."""
    work = tempfile.mkdtemp()
    try:
        paths = {}
        for name, sheet in sheets.items():
            rows, more = sheet if isinstance(sheet, tuple) else (sheet, ())
            paths[name] = os.path.join(work, name + ".fods")
            write(paths[name], rows, more)
        convert(paths.values(), "xls:MS Excel 97", outdir, work)
        if xlsx:
            convert([paths[n] for n in xlsx], "xlsx:Calc MS Excel 2007 XML", work, work)
            for n in xlsx:
                shutil.move(os.path.join(work, n + ".xlsx"), os.path.join(outdir, (xlsx_names or {}).get(n, n + ".xlsx")))
    finally:
        shutil.rmtree(work)
