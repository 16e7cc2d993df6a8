/*
 * Turns a numeric failure code into a Japanese message and builds the exception that carries both.
 * The constructor that takes only a code looks its text up with failureDescription() and delegates
 * to the other one, which fills the fields.
 */
#include "platform/Failure.h"

namespace platform {

QString failureDescription(int code)
{
    switch (code) {
    case Overflow: return QStringLiteral("オーバーフローしました。");
    case OutOfMemory: return QStringLiteral("メモリが不足しています。");
    case IndexOutOfRange: return QStringLiteral("インデックスが有効範囲にありません。");
    case OutOfStackSpace: return QStringLiteral("スタック領域が不足しています。");
    case InternalFailure: return QStringLiteral("内部エラーが発生しました。");
    case BadFileNameOrNumber: return QStringLiteral("ファイル名または番号が不正です。");
    case FileNotFound: return QStringLiteral("ファイルが見つかりません。");
    case DeviceIoFailure: return QStringLiteral("デバイス入出力エラーです。");
    case DeviceUnavailable: return QStringLiteral("デバイスが使用できません。");
    case PathFileAccessFailure: return QStringLiteral("パスまたはファイルへのアクセスエラーです。");
    case PathNotFound: return QStringLiteral("パスが見つかりません。");
    case NotAPicture: return QStringLiteral("ピクチャが不正です。");
    // A code without a text of its own still shows its number: 5 gives "エラー 5 が発生しました。".
    default: return QStringLiteral("エラー %1 が発生しました。").arg(code);
    }
}

Failure::Failure(int code)
    : Failure(code, failureDescription(code))
{
}

// m_what is made from m_description, because the parameter has been moved from by then. This
// relies on m_description being declared before m_what.
Failure::Failure(int code, QString description)
    : m_code(code)
    , m_description(std::move(description))
    , m_what(m_description.toStdString())
{
}

} // namespace platform
