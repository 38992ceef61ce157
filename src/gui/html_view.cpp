// Placeholder until this widget lands.
