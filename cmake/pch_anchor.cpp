// Anchors the precompiled header of the UI layer, its users and the tests; intentionally empty.
