// Shared pieces of the report engine.
