// Fuzz target: a firmware package file (.dfu) through the header reader the
// updater opens a dropped or chosen file with.

#include "DfuPackage.h"
#include "QtFuzzSupport.h"

#include <QBuffer>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::startQtApplication("fuzz_dfu_package");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray file = fuzz::bytes(data, size);
    QBuffer device(&file);
    device.open(QIODevice::ReadOnly);
    DfuPackage package;
    const DfuPackage::Result result = DfuPackage::read(&device, &package);
    if (result != DfuPackage::Ok) {
        fuzz::require(result == DfuPackage::TooShort || result == DfuPackage::BadMagic);
        return 0;
    }
    // The image is what follows the header and the name field, to the end
    // of the file, and the device stands at its first byte.
    fuzz::require(qint64(size) >= DfuPackage::MinimumSize);
    fuzz::require(package.imageOffset >= DfuPackage::HeaderSize);
    fuzz::require(package.imageOffset <= qint64(size));
    fuzz::require(package.imageOffset + package.imageLength == qint64(size));
    fuzz::require(device.pos() == package.imageOffset);
    // The name never comes from beyond the name field nor beyond the cap.
    fuzz::require(qint64(package.boardName.size()) <= package.imageOffset - DfuPackage::HeaderSize);
    fuzz::require(package.boardName.size() <= int(DfuPackage::MaxNameField));
    const QByteArray image = device.readAll();
    fuzz::require(image.size() == package.imageLength);
    return 0;
}
