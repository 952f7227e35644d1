#pragma once

// Registers the quote screens.
void RegisterQuoteScreens();
