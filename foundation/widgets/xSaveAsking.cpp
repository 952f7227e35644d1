/*
 * Runs a save at most twice, the second time with the user's agreement, and shows its refusal or
 * engine error.
 */
#include "widgets/xSaveAsking.h"

#include <exception>

#include "widgets/xDialogSupport.h"
#include "widgets/xMessage.h"

bool xSaveAsking(const std::function<xSaveAnswer(bool agreed)>& save) {
  xSaveAnswer answer;
  for (bool agreed = false;; agreed = true) {
    try {
      xWaitCursor wait;
      answer = save(agreed);
    } catch (const std::exception& e) {
      xEngineErrorMessage(e);
      return false;
    }
    if (!answer.asks) break;
    // A question that comes back after agreement ends the loop unshown.
    if (agreed || !xMessageYN(answer.message)) return true;
  }
  if (!answer.message.isEmpty()) xMessage(answer.message);
  return true;
}
