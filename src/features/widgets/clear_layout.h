#pragma once

class QLayout;

// Empties the layout and its nested layouts: their widgets leave their parent at once and are deleted
// when the event loop next runs, so a widget may clear the layout that holds it from its own signal.
void clearLayout(QLayout* layout);
