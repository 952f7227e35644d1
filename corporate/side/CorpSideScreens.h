#pragma once
// The company screen's side screens of the ledger and the employees:
// opened modally for the company on screen and freed on return.
class TFormCorpMain;

// "거래내역": the company's transaction ledger.
void xOpenCorpLedger(TFormCorpMain& corp);
// "사원정보": the company's employees, with the address block of the
// head office when its "D.M 발송" box is ticked, else the business office.
void xOpenCorpMembers(TFormCorpMain& corp);
// "기타내역": the company's twenty other details.
void xOpenCorpDetails(TFormCorpMain& corp);
// "일련번호": the serial numbers shipped to the company.
void xOpenCorpSerials(TFormCorpMain& corp);
// Registers the side screens above and their dialogs by class name.
void xRegisterCorpSideScreens();
