#pragma once

#include <QWidget>

// An empty square of the given side.
class Gap : public QWidget {
public:
    explicit Gap(int side, QWidget* parent = nullptr);
};

// An empty box of the given height.
class GapH : public QWidget {
public:
    explicit GapH(int height, QWidget* parent = nullptr);
};

// An empty box of the given width.
class GapW : public QWidget {
public:
    explicit GapW(int width, QWidget* parent = nullptr);
};
