/*
 * Builds random strings by drawing one alphabet index per character.
 */
#include "zvcoreaddons/zvrandom.h"

#include <QRandomGenerator>

QString ZvRandom::randomString(int length)
{
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // The terminating NUL is left out: 63 - 1 = 62, so bounded() gives indexes 0 to 61.
    constexpr int kAlphabetSize = sizeof(kAlphabet) - 1;
    QString result;
    if (length < 1) {
        return result;
    }
    result.reserve(length);
    QRandomGenerator *generator = QRandomGenerator::system();
    for (int i = 0; i < length; ++i) {
        result.append(QLatin1Char(kAlphabet[generator->bounded(kAlphabetSize)]));
    }
    return result;
}
