#pragma once
// Joins the customer-contact screens to a program (OrderDesk and CallDesk
// call it once at start): the SMS settings window and, once a gateway
// window exists, the SMS dispatcher as TxSMS's sender.
void RegisterContactScreens();
