#pragma once

class QLayout;
class QWidget;

// Empties the layout and its nested layouts: their widgets leave their parent at once and are deleted
// when the event loop next runs, so a widget may clear the layout that holds it from its own signal.
void clearLayout(QLayout* layout);

// Puts `next` in the place of `current` in the owner's layout, or adds it there when there is no current
// widget; the old one is deleted when the event loop next runs, and `next` becomes current.
void replaceContent(QWidget* owner, QWidget*& current, QWidget* next);
