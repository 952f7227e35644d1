#pragma once
// Puts the delivery-list scope dialog (TxDQScope31) and the print classes of
// the order board's lists, cards and statements into the order library's
// registry under their class names, so that PrintDeliveryList,
// PrintOrderList, PrintGuestCard and PrintStatement reach them.
void RegisterDQPrtClasses();
