#pragma once

// Registers the planner and money-book screens with the foundation's
// registries; the main window makes them at start, which turns their menu
// items on.
void RegisterPlannerScreens();
