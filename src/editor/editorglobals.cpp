// Shared pieces of the item editor's widgets.
