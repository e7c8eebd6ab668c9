#include "ccameradevices.h"

#include "ccameracapture.h"

namespace {
CCameraDevices::Opener &opener()
{
    static CCameraDevices::Opener instance;
    return instance;
}
} // namespace

std::shared_ptr<CCameraCapture> CCameraDevices::open(int index)
{
    if (index < 0 || !opener())
        return nullptr;
    return opener()(index);
}

void CCameraDevices::setOpener(Opener newOpener)
{
    opener() = std::move(newOpener);
}

bool CCameraDevices::hasOpener()
{
    return static_cast<bool>(opener());
}
