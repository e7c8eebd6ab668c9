// Shared pieces of the cloud backup windows.
