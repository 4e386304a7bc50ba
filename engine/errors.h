// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <stdexcept>

// A failure the pupil cannot cause by mistake. It travels up to the error
// report, which shows message() and lets the user go on or end the program.
class AppError : public std::runtime_error
{
public:
    explicit AppError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// A text that is not a whole number where one is needed.
class ConversionError : public AppError
{
public:
    using AppError::AppError;
};

// A file or directory operation that failed.
class FileError : public AppError
{
public:
    using AppError::AppError;
};
