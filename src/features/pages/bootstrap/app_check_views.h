#pragma once

// Gives the start-up prompts the pages and dialogs they open.
void installAppCheckViews();
