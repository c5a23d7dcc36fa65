// SPDX-License-Identifier: BSD-3-Clause
#include "SavedLayout.h"

#include <QCryptographicHash>

namespace roamhost::layout {

namespace {

// Frames a block of Qt's bytes as tag, version, kind, the bytes themselves and a SHA-1 over
// everything before it, and gives the bytes back only when each of these matches.
constexpr char kTag[] = "RoamHostLayout";
constexpr int kTagSize = sizeof(kTag) - 1;
constexpr int kHeaderSize = kTagSize + 2; // tag, version, kind

QByteArray Header(Kind kind)
{
    QByteArray header(kTag, kTagSize);
    header.append(kVersion);
    header.append(static_cast<char>(kind));
    return header;
}

QByteArray Checksum(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
}

} // namespace

QByteArray Wrap(Kind kind, const QByteArray &qtBytes)
{
    QByteArray value = Header(kind) + qtBytes;
    value += Checksum(value);
    return value;
}

std::optional<QByteArray> Unwrap(Kind kind, const QByteArray &value)
{
    const int checksumSize = QCryptographicHash::hashLength(QCryptographicHash::Sha1);
    // The size test leaves room for header and checksum, so the cuts below cannot overlap. An
    // empty payload passes and comes back as an empty array, not as nothing.
    if (value.size() < kHeaderSize + checksumSize || !value.startsWith(Header(kind)))
        return std::nullopt;
    const QByteArray signedPart = value.left(value.size() - checksumSize);
    if (Checksum(signedPart) != value.right(checksumSize))
        return std::nullopt;
    return signedPart.mid(kHeaderSize);
}

} // namespace roamhost::layout
