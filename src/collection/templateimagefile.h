#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// One picture file of a collection used as the template of a new one: its file name without
// folder and its whole content.
struct TemplateImageFile
{
    QString fileName;
    QByteArray data;
};

using TemplateImageFiles = QList<TemplateImageFile>;
