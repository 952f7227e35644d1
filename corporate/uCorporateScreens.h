#pragma once
// Joins the corporate screens to the program: OrderDesk and CallDesk call
// this once before their main windows are made.
void RegisterCorporateScreens();
