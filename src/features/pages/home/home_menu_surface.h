#pragma once

class ProviderContainer;
class QWidget;

// The surface of the home page under the chat bubble: for now a plain page with the restaurant's logo
// button (it opens the restaurant information); the menu page takes its place.
QWidget* buildHomeMenuSurface(ProviderContainer& container, QWidget* parent);
