#include "chtmlpagereader.h"

CHtmlPageReader::~CHtmlPageReader() = default;
