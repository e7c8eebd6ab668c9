#include "cprogress.h"

namespace {
CProgress::Factory &factoryRef()
{
    static CProgress::Factory factory;
    return factory;
}
} // namespace

CProgress::~CProgress() = default;

void CProgress::setFactory(Factory factory)
{
    factoryRef() = std::move(factory);
}

CProgress *CProgress::create(CAppSettings *settings, QObject *parent)
{
    return factoryRef() ? factoryRef()(settings, parent) : nullptr;
}
