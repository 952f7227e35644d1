#pragma once
// The page set-up result seam: a script of choices that stands in for the
// page set-up dialog, so tests and scripts run reports without a window.
//
// While a choice is queued, TxPrtOn::PageSetUp takes the next one instead of
// showing TFormPrtPageSetUp. Everything the dialog would settle (the form's
// KVPRINT.INI section, the caller's presets, the page geometry) is settled
// the same way; the choice only stands for the user's clicks.
#include <QString>
#include <optional>

class TxPrtCanvas;

struct TxPageSetupChoice {
  // The button: "PRT", "SCR", "TXT", "EXC", "EXIT", "LOOP", or "" for a
  // dialog closed by its window button. "PRT" without a printer, a PDF file
  // or a canvas gives the no-printer message and "EXIT", as the dialog does.
  QString mode;
  QString range;                  // "처음부터", "현재위치", "현재이하"; empty: as preselected
  QString textFile;               // "TXT": the file chosen in the save dialog
  QString pdfFile;                // "PRT": print to this PDF file (the PDF printer)
  TxPrtCanvas* canvas = nullptr;  // "PRT": draw here (not owned)
  QString printerName;            // with a canvas: the printer name the job reports
  int copies = 0;                 // above 0: the copies typed
  std::optional<bool> loopMenu;   // "반복표시" ticked or not; unset: as stored
  std::optional<bool> bold;       // "굵은문자"; unset: as stored
  bool showResult = false;        // show the preview / Excel export at the end
  std::optional<bool> landscape;  // "넓은방향" of the DM printer set-up; unset: as stored
};

// Queues a choice (first in, first out).
void xPushPageSetupChoice(const TxPageSetupChoice& choice);
// Takes the next queued choice; false when none is queued.
bool xTakePageSetupChoice(TxPageSetupChoice& out);
int xPageSetupChoicesLeft();
void xClearPageSetupChoices();
