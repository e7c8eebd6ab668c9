// Shared pieces of the cloud-storage client.
