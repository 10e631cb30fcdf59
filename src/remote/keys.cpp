#include "remote/keys.h"

#include <libssh/libssh.h>

#include <QByteArray>

#include "remote/worker.h"
#include "storage/safe_write.h"

namespace remote {
namespace {

// Far beyond any private key (an RSA 16384 key is about 12 kB).
constexpr qint64 kMaxKeyBytes = qint64{1} << 20;

// Whether a key file's text says it is encrypted: PEM's "Proc-Type: 4,ENCRYPTED", PKCS#8's
// "ENCRYPTED PRIVATE KEY", or an OpenSSH key whose cipher is not "none".
bool encrypted(const QByteArray& text) {
    if (text.contains("ENCRYPTED")) return true;
    const QByteArray begin = "-----BEGIN OPENSSH PRIVATE KEY-----";
    const qsizetype at = text.indexOf(begin);
    if (at < 0) return false;
    const qsizetype end = text.indexOf("-----END", at);
    if (end < 0) return false;
    const qsizetype from = at + begin.size();
    const QByteArray body = QByteArray::fromBase64(text.mid(from, end - from));
    const QByteArray magic("openssh-key-v1\0", 15);
    if (!body.startsWith(magic) || body.size() < magic.size() + 4) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(body.constData() + magic.size());
    const quint32 length = (quint32{p[0]} << 24) | (quint32{p[1]} << 16) | (quint32{p[2]} << 8) | quint32{p[3]};
    return body.mid(magic.size() + 4, static_cast<qsizetype>(std::min<quint32>(length, 64))) != "none";
}

// libssh asks this when a key is encrypted and no passphrase was given: the answer is no, so it
// never falls back to OpenSSL's own prompt on a terminal.
int refusePrompt(const char*, char*, size_t, int, int, void*) { return -1; }

}  // namespace

namespace detail {

void LoadedKey::Free::operator()(ssh_key freed) const { ssh_key_free(freed); }

LoadedKey loadPrivateKey(const QString& path, const QString& passphrase) {
    quietLibssh();
    LoadedKey loaded;
    storage::ReadResult file = storage::readFile(path, kMaxKeyBytes);
    if (!file.ok()) {
        loaded.state = KeyFileState::Unreadable;
        loaded.error = QStringLiteral("无法读取密钥文件：") + file.error;
        return loaded;
    }
    QByteArray secret = passphrase.toUtf8();
    ssh_key key = nullptr;
    const int rc = ssh_pki_import_privkey_base64(
        file.bytes.constData(), secret.isEmpty() ? nullptr : secret.constData(), refusePrompt, nullptr, &key);
    secret.fill('\0');
    const bool locked = encrypted(file.bytes);
    file.bytes.fill('\0');
    if (rc == SSH_OK && key != nullptr) {
        loaded.state = KeyFileState::Usable;
        loaded.key.reset(key);
    } else if (locked) {
        loaded.state = KeyFileState::NeedsPassphrase;
    } else {
        loaded.state = KeyFileState::Unreadable;
        loaded.error = QStringLiteral("无法读取密钥文件 %1：这不是 OpenSSH 或 PEM 格式的私钥").arg(path);
    }
    return loaded;
}

}  // namespace detail

KeyFileState keyFileState(const QString& path) { return detail::loadPrivateKey(path, {}).state; }

}  // namespace remote
