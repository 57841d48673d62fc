/*
 * Checks a source tree's folder layering against a table in its README.md. Each table row gives a
 * layer number, folder names in backticks, and a rule for what they may use: either "layers 1-N"
 * or a list of backticked folders. The constructor reads the table and indexes every header file
 * name to its folder, setting aside names that occur in more than one folder. includeOffences
 * resolves each #include to a folder the way the compiler would find it. linkOffences scans CMake
 * files for commands that link or include a folder not allowed. offences joins both lists,
 * prefixing each entry with its folder.
 */
#include "layercheck.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

// A name in twice cannot be resolved by file name alone. home keeps the last folder seen, and two
// copies inside one folder do not count as twice.
LayerCheck::LayerCheck(const QString& r)
    : root(QDir::cleanPath(r))
    , allowed(readTable(root + "/README.md"))
{
    for (const QString& folder : allowed.keys()) {
        for (const QString& path : filesOf(folder, {"*.h", "*.hpp"})) {
            const QString name = QFileInfo(path).fileName();
            if (home.contains(name) && home.value(name) != folder)
                twice.insert(name);
            home.insert(name, folder);
        }
    }
}

// The folder's files matching `patterns`, in it and below, by their path from it.
QStringList LayerCheck::filesOf(const QString& folder, const QStringList& patterns) const
{
    const QDir dir(root + '/' + folder);
    QStringList files;
    QDirIterator it(dir.path(), patterns, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << dir.relativeFilePath(it.next());
    // Sorted so that offences come out in a stable order.
    files.sort();
    return files;
}

QList<LayerCheck::Include> LayerCheck::includesOf(const QString& folder) const
{
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s*[<\"]([^\">]+)[\">]"),
                                            QRegularExpression::MultilineOption);
    QList<Include> found;
    for (const QString& name : filesOf(folder, {"*.h", "*.hpp", "*.cpp", "*.c"})) {
        QFile f(root + '/' + folder + '/' + name);
        if (!f.open(QIODevice::ReadOnly)) {
            // An unopenable file is recorded under the kUnreadable marker and reported by
            // includeOffences instead of being skipped silently.
            found << Include{name, QString::fromLatin1(kUnreadable)};
            continue;
        }
        auto it = include.globalMatch(QString::fromUtf8(f.readAll()));
        while (it.hasNext())
            found << Include{name, it.next().captured(1)};
    }
    return found;
}

QString LayerCheck::homeOf(const QString& folder, const Include& include) const
{
    const QDir tree(root);
    // The first folder below the tree of an existing file, if it is one of the table's.
    const auto folderOf = [this, &tree](const QString& path) -> QString {
        if (!QFileInfo(path).isFile())
            return {};
        const QString rel = tree.relativeFilePath(QDir::cleanPath(path));
        const QString first = rel.section('/', 0, 0);
        // A path leading outside the tree, or into a folder the table does not list, belongs to no
        // folder.
        return rel.startsWith("..") || !allowed.contains(first) ? QString() : first;
    };
    const QString beside = QFileInfo(root + '/' + folder + '/' + include.file).path();
    // Found beside the including file first, as the compiler looks for it
    // (a folder's own files are on its include path whatever the brackets).
    if (const QString h = folderOf(beside + '/' + include.header); !h.isEmpty())
        return h;
    if (include.header.contains('/')) {
        // A path below the tree, or below one of its folders (a stand-in's own).
        if (const QString h = folderOf(root + '/' + include.header); !h.isEmpty())
            return h;
        for (const QString& f : allowed.keys())
            if (const QString h = folderOf(root + '/' + f + '/' + include.header); !h.isEmpty())
                return h;
        // Another project's path (<opencv2/core.hpp>, <sys/types.h>).
        return {};
    }
    // A bare name resolves through the header index. An ambiguous name or an unknown one gives an
    // empty result, which is never reported.
    return twice.contains(include.header) ? QString() : home.value(include.header);
}

QStringList LayerCheck::includeOffences(const QString& folder) const
{
    const QStringList may = allowed.value(folder);
    QStringList offences;
    for (const Include& i : includesOf(folder)) {
        if (i.header == QLatin1String(kUnreadable)) {
            offences << i.file + ": unreadable";
            continue;
        }
        const QString from = homeOf(folder, i);
        // An unresolved include or one from the same folder is never an offence. For example, ui
        // allowed only core, including net/x.h found under net, gives "a.cpp->net/x.h".
        if (!from.isEmpty() && from != folder && !may.contains(from))
            offences << i.file + "->" + from + '/' + QFileInfo(i.header).fileName();
    }
    return offences;
}

QStringList LayerCheck::linkOffences(const QString& folder) const
{
    // A call and its arguments; CMake's arguments hold no parentheses but in
    // quoted text, which these calls do not use.
    static const QRegularExpression call(QStringLiteral("\\b([A-Za-z_][A-Za-z0-9_]*)\\s*\\(([^()]*)\\)"));
    static const QRegularExpression comment(QStringLiteral("#[^\\n]*"));
    static const QRegularExpression word(QStringLiteral("[A-Za-z0-9_]+"));
    // What links, and what takes another folder's headers; the first
    // argument of each but link_libraries and include_directories names
    // the target that links, not what it links.
    static const QMap<QString, QPair<bool, QString>> commands{
        {"mp_add_library", {true, "links"}},           {"target_link_libraries", {true, "links"}},
        {"link_libraries", {false, "links"}},          {"target_include_directories", {true, "includes from"}},
        {"include_directories", {false, "includes from"}},
    };
    const QStringList may = allowed.value(folder);
    QStringList offences;
    for (const QString& name : filesOf(folder, {"CMakeLists.txt", "*.cmake"})) {
        QFile f(root + '/' + folder + '/' + name);
        if (!f.open(QIODevice::ReadOnly)) {
            offences << name + ": unreadable";
            continue;
        }
        // Comments starting with # are stripped so that commented-out commands are not checked.
        const QString lists = QString::fromUtf8(f.readAll()).remove(comment);
        auto calls = call.globalMatch(lists);
        while (calls.hasNext()) {
            const QRegularExpressionMatch c = calls.next();
            const auto command = commands.constFind(c.captured(1));
            if (command == commands.cend())
                continue;
            auto words = word.globalMatch(c.captured(2));
            // With target_link_libraries(app PRIVATE core), "app" is skipped. "PRIVATE" is not a
            // table folder, so only "core" is judged.
            if (command->first && words.hasNext())
                words.next();
            while (words.hasNext()) {
                const QString w = words.next().captured(0);
                const QString offence = name + ": " + command->second + ' ' + w;
                // Each offence is reported once per file, however many calls repeat it.
                if (allowed.contains(w) && w != folder && !may.contains(w) && !offences.contains(offence))
                    offences << offence;
            }
        }
    }
    return offences;
}

QStringList LayerCheck::offences() const
{
    QStringList all;
    for (const QString& folder : allowed.keys())
        for (const QString& o : includeOffences(folder) + linkOffences(folder))
            all << folder + '/' + o;
    return all;
}

QMap<QString, QStringList> LayerCheck::readTable(const QString& path)
{
    QFile readme(path);
    if (!readme.open(QIODevice::ReadOnly))
        return {};
    // Matches rows such as "| 2 | `net`, `io` (notes) | layers 1-1 |", capturing the layer, the
    // folders and the rule.
    const QRegularExpression row(QStringLiteral("^\\| (\\d+) \\| (.*) \\| (.*) \\|$"),
                                 QRegularExpression::MultilineOption);
    const QRegularExpression quoted(QStringLiteral("`([a-z]+)`"));
    const QRegularExpression layers(QStringLiteral("layers 1-(\\d+)"));
    QMap<int, QStringList> byLayer;
    QMap<QString, QPair<int, QString>> rows;
    auto it = row.globalMatch(QString::fromUtf8(readme.readAll()));
    while (it.hasNext()) {
        const QRegularExpressionMatch r = it.next();
        const int layer = r.captured(1).toInt();
        // Only the names at the head of each entry: the explanations in
        // brackets name no folder.
        for (const QString& entry : r.captured(2).split(QStringLiteral(", `"))) {
            // Splitting on ", `" removes the backtick from every entry after the first, so it is
            // restored here. Only the first backticked name is taken, which leaves the bracketed
            // notes out.
            const QRegularExpressionMatch q = quoted.match(entry.startsWith('`') ? entry : '`' + entry);
            if (q.hasMatch()) {
                byLayer[layer] << q.captured(1);
                // A folder listed in two rows keeps the layer and rule of the last one.
                rows.insert(q.captured(1), {layer, r.captured(3)});
            }
        }
    }
    QMap<QString, QStringList> table;
    for (auto r = rows.begin(); r != rows.end(); ++r) {
        QStringList may;
        const QString rule = r.value().second;
        const QRegularExpressionMatch l = layers.match(rule);
        if (l.hasMatch()) {
            // "layers 1-3" allows every folder in layers 1 to 3, including the folder's own layer
            // and the folder itself.
            for (int k = 1; k <= l.captured(1).toInt(); ++k)
                may << byLayer.value(k);
        } else {
            auto q = quoted.globalMatch(rule);
            while (q.hasNext())
                may << q.next().captured(1);
        }
        table.insert(r.key(), may);
    }
    return table;
}
