#!/usr/bin/env bash
# Makes corp-import.xls (the corporate import fixture) with LibreOffice from
# the CSV below: every column typed as text, so numbers keep their leading
# zeros and "1,200.5" stays as typed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$work/corp-import.csv" <<'PY'
import csv, sys
head = ["업체번호", "구분일자", "고객분류", "업 체 명", "대표자명", "휴대폰#1", "담당자명", "휴대폰#2", "직    책",
        "구분코드", "E - Mail", "HomePage", "개업일자", "년매출액", "종업원수", "기타사항(1)", "기타사항(2)",
        "기타사항(3)", "기타사항(4)", "사업우편", "사업주소(1)", "사업주소(2)", "사업전화", "사업전화2", "사업팩스",
        "본사우편", "본사주소(1)", "본사주소(2)", "본사전화", "본사전화2", "본사팩스", "메모", "D.M", "문자"]
def row(no, date, name, **kw):
    r = [""] * 34
    r[0], r[1], r[3] = no, date, name
    for k, v in kw.items():
        r[int(k[1:])] = v
    return r
rows = [head,
        row("7", "2024.03.01", "가나상사", c4="홍길동", c5="01012345678", c13="1,200.5", c14="12",
            c15="부품", c16="납품", c19="100-100", c20="서울시 중구", c21="세종대로 1", c22="0212345678",
            c32="1", c33="1"),
        row("", "2024.03.02", "무번호일"),
        row("", "2024.03.03", "무번호이"),
        row("7", "2024.03.09", "다시칠"),
        row("../x", "2024.03.04", "경로"),
        row("8", "2024.03.05", "이모지😀")]
with open(sys.argv[1], "w", encoding="utf-8", newline="") as f:
    csv.writer(f).writerows(rows)
PY
formats=$(python3 -c 'print("/".join(f"{i}/2" for i in range(1, 35)))')
HOME="$work" soffice --headless --infilter="CSV:44,34,76,1,$formats" \
  --convert-to 'xls:MS Excel 97' --outdir "$work" "$work/corp-import.csv" >/dev/null
cp "$work/corp-import.xls" "$here/corp-import.xls"
