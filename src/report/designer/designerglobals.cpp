// Shared pieces of the report designer.
