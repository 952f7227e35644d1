#pragma once
// A writer's save run for a screen, the one way: the writer asks nothing
// and shows nothing; it answers with a refusal or with the question it puts
// to the user (a number another record holds), and the screen asks it and
// saves again once the user agreed.
#include <QString>
#include <functional>

// What a save of a writer answered: its message (a refusal, or with `asks`
// the question it puts to the user instead of asking it itself).
struct xSaveAnswer {
  QString message;
  bool asks = false;
};
// Runs a writer's save for a screen: `save(false)` behind the wait cursor;
// when it answers with a question (a number another record holds), asks it,
// and a yes runs `save(true)` (agreed) once. A refusal's message is shown; a
// question declined is not shown again. False when an engine error ended it
// (shown); else true, and the caller reads the writer's result.
bool xSaveAsking(const std::function<xSaveAnswer(bool agreed)>& save);
