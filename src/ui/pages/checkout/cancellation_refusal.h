#pragma once

class CheckoutNotifier;
class QWidget;

// Shows why the checkout's last dish cancellation did not go: the printer that did not answer, else its notice.
void showCancellationRefusal(QWidget* host, const CheckoutNotifier& checkout);
