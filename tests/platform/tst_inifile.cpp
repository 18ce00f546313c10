/*
 * Runs the ini store against real files in a temporary folder and checks what a read returns,
 * which bytes a write leaves and when an error is raised. Most tests lay down raw bytes without
 * the store, act through its read, write and delete calls, then compare the whole file, so a
 * change to a neighbouring line shows up as well. Later tests vary the surroundings: permissions,
 * capabilities, a limit on written bytes, a full tmpfs and forked processes that write to the same
 * path.
 */
#include "platform/ini/inifile.h"
#include "tests/support/smalldisk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// GoogleTest builds a new fixture object for each test, so tests share no folder, and
// QTemporaryDir removes the folder when the fixture is destroyed.
class IniFileTest : public ::testing::Test
{
protected:
    // Sets only the name: no file exists until a test calls put or a first write creates one. A
    // failed assertion here keeps the test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(u"quarzel.ini"_s);
        ini.setFileName(path);
    }

    // Replaces the whole content without going through the store. The QFile destructor flushes and
    // closes on return, so the next store call finds the bytes in the file.
    void put(const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    // A file that cannot be opened gives the same empty array as an empty file, so a test for a
    // missing file has to look at filesInFolder instead.
    QByteArray bytes() const
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return QByteArray();
        return f.readAll();
    }

    // QDir::Files without QDir::Hidden leaves out folders and names that begin with a dot.
    QStringList filesInFolder() const { return QDir(dir.path()).entryList(QDir::Files); }

    QTemporaryDir dir;
    QString path;
    ini::IniFile ini;
};

TEST_F(IniFileTest, ValuesComeBackExactlyAsWritten)
{
    // Each value would suffer from one kind of tidying: trimming, splitting at a comma or a second
    // "=", cutting at ";" or "#", stripping quotes, or expanding a backslash. The null QString
    // stands last and must leave "Riga1=" with nothing after it.
    const QStringList values{
        u" "_s,       u",Fattura"_s,   u",DDT ,Preventivo"_s,     u"  padded  "_s,
        u"a=b;c#d"_s, u"\"quoted\""_s, u"\\n not a line break"_s, u"Città, Cittá € 日本"_s,
        QString()};
    for (const QString &value : values) {
        // Every pass overwrites the same key, so the file stays at two lines; the first pass also
        // creates the file and the section.
        ini.writeKey(u"Dati_Fattura"_s, u"Riga1"_s, value);
        EXPECT_EQ(ini.readKey(u"Dati_Fattura"_s, u"Riga1"_s), value);
        EXPECT_EQ(bytes(), "[Dati_Fattura]\nRiga1=" + value.toUtf8() + "\n");
    }
    EXPECT_EQ(filesInFolder(), QStringList{u"quarzel.ini"_s}); // no temporary left
}

TEST_F(IniFileTest, NamesMatchWithoutRegardToCase)
{
    put("[SetUp]\nOpenTimes=3\n[Città]\nÀrea=1\n");
    EXPECT_EQ(ini.readKey(u"setup"_s, u"OPENTIMES"_s), u"3"_s);
    // "À" against "à" needs Unicode case folding; a comparison that folds only ASCII letters would
    // pass the line above and fail here.
    EXPECT_EQ(ini.readKey(u"CITTÀ"_s, u"àrea"_s), u"1"_s);
    ini.writeKey(u"SETUP"_s, u"opentimes"_s, u"4"_s);
    // The key keeps the file's spelling and is not added a second time.
    EXPECT_EQ(bytes(), "[SetUp]\nOpenTimes=4\n[Città]\nÀrea=1\n");
}

TEST_F(IniFileTest, MissingThingsReadAsEmpty)
{
    ini::IniFile unnamed;
    EXPECT_EQ(unnamed.readKey(u"SetUp"_s, u"IVA"_s), QString());
    // The empty value is not what is refused, since an empty value is a valid one to write; the
    // error comes from having no file name.
    EXPECT_THROW(unnamed.writeKey(u"SetUp"_s, u"IVA"_s, {}), ini::IniError);

    EXPECT_EQ(ini.readKey(u"SetUp"_s, u"IVA"_s), QString()); // no file
    put("[SetUp]\nIVA=20\n");
    EXPECT_EQ(ini.readKey(u"Stampa"_s, u"IVA"_s), QString());
    EXPECT_EQ(ini.readKey(u"SetUp"_s, u"OpenTimes"_s), QString());
    // Deleting from a section that does not exist is no error and must not add the section.
    ini.deleteKey(u"Stampa"_s, u"margineSx"_s);
    EXPECT_EQ(bytes(), "[SetUp]\nIVA=20\n");

    // The store does not create a missing folder: the write raises its error instead.
    ini::IniFile inFolder;
    inFolder.setFileName(dir.filePath(u"missing/quarzel.ini"_s));
    EXPECT_THROW(inFolder.writeKey(u"SetUp"_s, u"IVA"_s, {}), ini::IniError);
}

TEST_F(IniFileTest, WritesChangeOnlyTheirOwnLine)
{
    // Holds what a rewrite from parsed keys would lose: a line that is neither key nor header,
    // comments, a blank line and a space before "=".
    const QByteArray original = "; settings of Quarzel!\n"
                                "stray line\n"
                                "[SetUp]\n"
                                "OpenTimes =3\n"
                                "; a comment at the end of SetUp\n"
                                "\n"
                                "[Stampa]\n"
                                "margineSx=500\n";
    put(original);
    // Narrow permissions are set before the writes, so the check at the end shows whether they
    // outlast them.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);

    // The name matches despite the space before "=", and the text up to "=" is kept: "OpenTimes
    // =3" becomes "OpenTimes =4".
    ini.writeKey(u"SetUp"_s, u"OpenTimes"_s, u"4"_s);
    // A new key goes after the last key of its section, ahead of the closing comment and the blank
    // line. A new section goes to the end of the file with a blank line before it.
    ini.writeKey(u"SetUp"_s, u"IVA"_s, u"20"_s);
    ini.writeKey(u"Remind"_s, u"LastBackupWarning"_s, u"01/02/2024"_s);
    EXPECT_EQ(bytes(), "; settings of Quarzel!\n"
                       "stray line\n"
                       "[SetUp]\n"
                       "OpenTimes =4\n"
                       "IVA=20\n"
                       "; a comment at the end of SetUp\n"
                       "\n"
                       "[Stampa]\n"
                       "margineSx=500\n"
                       "\n"
                       "[Remind]\n"
                       "LastBackupWarning=01/02/2024\n");
    EXPECT_EQ(ini.readKey(u"SetUp"_s, u"OpenTimes"_s), u"4"_s);

    ini.deleteKey(u"SetUp"_s, u"IVA"_s);
    ini.deleteKey(u"Remind"_s, u"LastBackupWarning"_s);
    ini.writeKey(u"SetUp"_s, u"OpenTimes"_s, u"3"_s);
    EXPECT_EQ(bytes(), original + "\n[Remind]\n"); // a section emptied of its keys stays
    // The mask keeps the owner, group and other digits of Qt's permission flags and drops the
    // 0x0700 digit, which describes the current user and repeats one of the others.
    EXPECT_EQ(QFile::permissions(path) & QFile::Permissions(0x7077),
              QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(filesInFolder(), QStringList{u"quarzel.ini"_s});
}

// Several keys of a section written at once leave the file as the same keys
// written one by one would; a key refused leaves the file as it was, the keys
// before it included.
TEST_F(IniFileTest, KeysWrittenTogetherAreAllWrittenOrNone)
{
    // The third name equals the second once trimmed and compared without case, so within one call
    // the later value wins: OpenTimes is written as 2, then as 3.
    const QList<std::pair<QString, QString>> keys = {
        {u"DInst"_s, u"02/01/2027 19.09"_s},
        {u"OpenTimes"_s, u"2"_s},
        {u" opentimes "_s, u"3"_s},
        {u"LastOpenDate"_s, u"02/01/2027 19.10"_s},
    };
    // An empty file, a CR LF file whose last line has no line end, and a file with the section
    // twice. In the last one the write has to go to the first section, because that is where a
    // read finds the key.
    const QByteArray starts[] = {
        "",
        "[Stampa]\r\nmargineSx=500",
        "[SetUp]\nOpenTimes =1\n; fine\n\n[SetUp]\nOpenTimes=9\n",
    };
    for (const QByteArray &start : starts) {
        put(start);
        for (const auto &[key, value] : keys)
            ini.writeKey(u"SetUp"_s, key, value);
        const QByteArray oneByOne = bytes();

        // Both ways must start from the same bytes, so the file is laid down again before the
        // joint write.
        put(start);
        ini.writeKeys(u"SetUp"_s, keys);
        EXPECT_EQ(bytes(), oneByOne) << start.constData();
        EXPECT_EQ(ini.readKey(u"SetUp"_s, u"OpenTimes"_s), u"3"_s) << start.constData();
    }

    put(starts[2]);
    // The first pair is valid and the second is not: "=" in a name here, a line break in a value
    // below. Writing pair by pair would leave OpenTimes at 4 before the error.
    EXPECT_THROW(ini.writeKeys(u"SetUp"_s, {{u"OpenTimes"_s, u"4"_s}, {u"a=b"_s, u"1"_s}}),
                 ini::IniError);
    EXPECT_THROW(ini.writeKeys(u"SetUp"_s, {{u"OpenTimes"_s, u"4"_s}, {u"IVA"_s, u"2\n0"_s}}),
                 ini::IniError);
    EXPECT_EQ(bytes(), starts[2]);
    EXPECT_EQ(filesInFolder(), QStringList{u"quarzel.ini"_s});
}

TEST_F(IniFileTest, EveryReadAndWriteGoesToTheFile)
{
    // A second object on the same path stands for another part of the program. If either object
    // kept the content in memory, it would miss the other's change or write old lines over it.
    ini::IniFile other;
    other.setFileName(path);
    ini.writeKey(u"SetUp"_s, u"OpenTimes"_s, u"1"_s);
    EXPECT_EQ(other.readKey(u"SetUp"_s, u"OpenTimes"_s), u"1"_s);
    put("[SetUp]\nOpenTimes=2\n");
    EXPECT_EQ(ini.readKey(u"SetUp"_s, u"OpenTimes"_s), u"2"_s);
    other.writeKey(u"SetUp"_s, u"IVA"_s, u"22"_s);
    // This write has to start from the file as it is now; from an earlier copy it would drop the
    // IVA line just added by the other object.
    ini.writeKey(u"SetUp"_s, u"OpenTimes"_s, u"3"_s);
    EXPECT_EQ(bytes(), "[SetUp]\nOpenTimes=3\nIVA=22\n");
}

// Damaged and unusual files: reads give "" for what cannot be read, writes
// change their own line only, and everything else in the file survives.
struct BadFile
{
    const char *name;
    QByteArray content;
    QString section, key, expected; // a read from the file as it stands
    QByteArray afterWrite;          // the file after writing [SetUp] IVA=5 ("" = not checked)
};

TEST_F(IniFileTest, DamagedFilesKeepWhatTheyHold)
{
    // No line end appears in these bytes, so they form one open line. Adding a section first ends
    // that line and then puts a blank one, hence two line breaks before [SetUp] in the expected
    // result.
    const QByteArray zeros(4096, '\0');
    const QByteArray big(10 * 1024 * 1024, 'x');
    // The UTF-16 rows give their length because a plain C string would end at the first zero byte.
    // In the LE row the bytes AC 20 are U+20AC, the euro sign; in the BE row "\0002" is a zero
    // byte followed by the digit 2, as an octal escape takes three digits at most. After a write
    // both are UTF-8 with a byte order mark and keep their line ends. Bytes that are not valid
    // UTF-8 are read in the Windows code page, so FF FE in a value gives "ÿþ".
    const QList<BadFile> cases{
        {"empty", "", "SetUp", "IVA", "", "[SetUp]\nIVA=5\n"},
        {"zero-filled", zeros, "SetUp", "IVA", "", zeros + "\n\n[SetUp]\nIVA=5\n"},
        {"cut in a value", "[Stampa]\nmargineSx=50", "Stampa", "margineSx", "50",
         "[Stampa]\nmargineSx=50\n\n[SetUp]\nIVA=5\n"},
        {"cut in a header", "[SetUp]\nIVA=1\n[Sta", "Stampa", "margineSx", "",
         "[SetUp]\nIVA=5\n[Sta"},
        {"cut after a header", "[SetUp]", "SetUp", "IVA", "", "[SetUp]\nIVA=5\n"},
        {"invalid UTF-8 value", "[SetUp]\nIVA=\xff\xfe\nOpenTimes=2\n", "SetUp", "IVA", "ÿþ",
         "[SetUp]\nIVA=5\nOpenTimes=2\n"},
        {"invalid UTF-8 elsewhere", "[\xc3(]\nIVA=9\n[SetUp]\n\xff=1\nOpenTimes=2\n", "SetUp",
         "OpenTimes", "2", "[\xc3(]\nIVA=9\n[SetUp]\n\xff=1\nOpenTimes=2\nIVA=5\n"},
        {"Latin-1 text", "[Dati_Fattura]\nRiga1=Citt\xe0\n", "Dati_Fattura", "Riga1", "Città",
         "[Dati_Fattura]\nRiga1=Citt\xe0\n\n[SetUp]\nIVA=5\n"},
        // Windows editors save "Unicode" text as UTF-16 with a byte order mark.
        {"UTF-16 LE",
         QByteArray("\xFF\xFE[\0S\0e\0t\0U\0p\0]\0\r\0\n\0I\0V\0A\0=\0\xAC\x20\r\0\n\0", 34),
         "SetUp", "IVA", "€", "\xEF\xBB\xBF[SetUp]\r\nIVA=5\r\n"},
        {"UTF-16 BE", QByteArray("\xFE\xFF\0[\0S\0e\0t\0U\0p\0]\0\n\0I\0V\0A\0=\0002\0000\0\n", 32),
         "SetUp", "IVA", "20", "\xEF\xBB\xBF[SetUp]\nIVA=5\n"},
        {"byte order mark", "\xEF\xBB\xBF[SetUp]\nIVA=20\n", "SetUp", "IVA", "20",
         "\xEF\xBB\xBF[SetUp]\nIVA=5\n"},
        {"CR LF", "[Stampa]\r\nmargineSx=500\r\n", "Stampa", "margineSx", "500",
         "[Stampa]\r\nmargineSx=500\r\n\r\n[SetUp]\r\nIVA=5\r\n"},
        {"CR LF, new key", "[SetUp]\r\nOpenTimes=1\r\n\r\n[Stampa]\r\n", "SetUp", "OpenTimes", "1",
         "[SetUp]\r\nOpenTimes=1\r\nIVA=5\r\n\r\n[Stampa]\r\n"},
        {"duplicate keys and sections", "[SetUp]\nIVA=1\nIVA=2\n[setup]\nIVA=3\nOpenTimes=4\n",
         "SetUp", "OpenTimes", "4", "[SetUp]\nIVA=5\nIVA=2\n[setup]\nIVA=3\nOpenTimes=4\n"},
        {"a 10 MB line", "[Report_Path]\nDocumento1=" + big + "\n[SetUp]\nIVA=1\n", "SetUp", "IVA",
         "1", "[Report_Path]\nDocumento1=" + big + "\n[SetUp]\nIVA=5\n"},
        {"a 10 MB line without line end", "[SetUp]\n" + big, "SetUp", "IVA", "",
         "[SetUp]\nIVA=5\n" + big},
    };
    for (const BadFile &c : cases) {
        SCOPED_TRACE(c.name);
        put(c.content);
        EXPECT_EQ(ini.readKey(c.section, c.key), c.expected);
        // Reading must not rewrite the file, not even to convert its encoding.
        EXPECT_EQ(bytes(), c.content);
        ini.writeKey(u"SetUp"_s, u"IVA"_s, u"5"_s);
        if (!c.afterWrite.isEmpty()) {
            EXPECT_EQ(bytes(), c.afterWrite);
        }
        EXPECT_EQ(ini.readKey(u"SetUp"_s, u"IVA"_s), u"5"_s);
        // In the row with duplicates IVA=2 and IVA=3 are still in the file at this point; removing
        // only the first copy would make the next read return 2.
        ini.deleteKey(u"SetUp"_s, u"IVA"_s);
        EXPECT_EQ(ini.readKey(u"SetUp"_s, u"IVA"_s), QString());
    }
}

TEST_F(IniFileTest, LongValueIsReadWhole)
{
    // Ten million characters on one line: a read through a line buffer of fixed size would return
    // just the beginning.
    const QString big(10 * 1024 * 1024, QLatin1Char('y'));
    ini.writeKey(u"Report_Path"_s, u"DocumentoDefault"_s, big);
    EXPECT_EQ(ini.readKey(u"Report_Path"_s, u"DocumentoDefault"_s), big);
}

TEST_F(IniFileTest, DeleteRemovesEveryCopyOfTheKey)
{
    // The second copy sits in a section spelled differently. If it stayed, the deleted key would
    // come back as ",Preventivo".
    put("[Stampa]\nDocumento1=,DDT\nmargineSx=1\n[STAMPA]\ndocumento1=,Preventivo\n");
    ini.deleteKey(u"Stampa"_s, u"Documento1"_s);
    EXPECT_EQ(ini.readKey(u"Stampa"_s, u"Documento1"_s), QString());
    EXPECT_EQ(bytes(), "[Stampa]\nmargineSx=1\n[STAMPA]\n");
}

TEST_F(IniFileTest, ReadOnlyFileIsNeverChanged)
{
    const QByteArray original = "[SetUp]\nIVA=20\n";
    put(original);
    // The folder stays writable, and on Linux renaming a new file over an old one needs only that.
    // The refusal therefore has to come from the file's own permissions.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadUser);
    EXPECT_EQ(ini.readKey(u"SetUp"_s, u"IVA"_s), u"20"_s);
    EXPECT_THROW(ini.writeKey(u"SetUp"_s, u"IVA"_s, u"22"_s), ini::IniError);
    EXPECT_THROW(ini.deleteKey(u"SetUp"_s, u"IVA"_s), ini::IniError);
    EXPECT_EQ(bytes(), original);
    EXPECT_EQ(filesInFolder(), QStringList{u"quarzel.ini"_s});
}

// Root reads and writes any file through two capabilities: the calling
// thread gives them up for its scope, and meets files as their owner does.
class ComeIlProprietario
{
public:
    // Saves the thread's capability sets, then clears two bits in a copy and installs it. If
    // either call fails, m_fatto stays false and the destructor has nothing to undo.
    ComeIlProprietario()
    {
        if (syscall(SYS_capget, &m_intestazione, m_prima) != 0)
            return;
        __user_cap_data_struct dopo[2] = {m_prima[0], m_prima[1]};
        // Both capabilities have numbers below 32, so their bits lie in the first of the two
        // words. Only the effective set is cleared: the permitted set keeps them, which is what
        // lets the destructor raise them again.
        dopo[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_fatto = syscall(SYS_capset, &m_intestazione, dopo) == 0;
    }
    ~ComeIlProprietario()
    {
        if (m_fatto)
            syscall(SYS_capset, &m_intestazione, m_prima);
    }
    // A copy would put the saved capabilities back at its own end, while the first object is still
    // meant to hold them down.
    ComeIlProprietario(const ComeIlProprietario &) = delete;
    ComeIlProprietario &operator=(const ComeIlProprietario &) = delete;
    bool fatto() const { return m_fatto; }

private:
    // Process number 0 means the calling thread.
    __user_cap_header_struct m_intestazione{_LINUX_CAPABILITY_VERSION_3, 0};
    // Version 3 of the interface splits 64 capability bits over two structures; the kernel reads
    // and fills both.
    __user_cap_data_struct m_prima[2] = {};
    bool m_fatto = false;
};

TEST_F(IniFileTest, UnreadableFileIsNotOverwritten)
{
    // Stays empty for an ordinary user, to whom permissions apply anyway. For root it lasts to the
    // end of the test body, so the rights are back before the fixture removes its folder.
    std::optional<ComeIlProprietario> proprietario;
    if (geteuid() == 0 && !proprietario.emplace().fatto())
        GTEST_SKIP() << "root reads any file, and this thread cannot give that right up";
    put("[SetUp]\nIVA=20\n");
    QFile::setPermissions(path, QFile::WriteOwner | QFile::WriteUser);
    EXPECT_EQ(ini.readKey(u"SetUp"_s, u"IVA"_s), QString());
    // A store that took the failed read for an empty file would write OpenTimes alone and lose
    // IVA=20.
    EXPECT_THROW(ini.writeKey(u"SetUp"_s, u"OpenTimes"_s, u"1"_s), ini::IniError);
    // The read right must be back before bytes is called, which returns nothing for a file it
    // cannot open.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(bytes(), "[SetUp]\nIVA=20\n");
}

TEST_F(IniFileTest, TextThatWouldAddLinesIsRefused)
{
    const QByteArray original = "[Dati_Fattura]\nRiga1=Rossi\n";
    put(original);
    const QString section = u"Dati_Fattura"_s;
    // Written as it is, this value would open a section [SetUp] holding IVA=99.
    EXPECT_THROW(ini.writeKey(section, u"Riga1"_s, u"x\n[SetUp]\nIVA=99"_s), ini::IniError);
    EXPECT_THROW(ini.writeKey(section, u"Riga1"_s, u"x\r"_s), ini::IniError);
    // The line would be "Riga=1=x", which reads back as key "Riga" with the value "1=x", because
    // the first "=" ends the name.
    EXPECT_THROW(ini.writeKey(section, u"Riga=1"_s, u"x"_s), ini::IniError);
    EXPECT_THROW(ini.writeKey(u"A]\n[B"_s, u"Riga1"_s, u"x"_s), ini::IniError);
    EXPECT_THROW(ini.writeKey(section, QString(), u"x"_s), ini::IniError);
    EXPECT_EQ(bytes(), original);
}

// A settings file of the earlier Windows release holds its accents in the
// Windows code page: they read as such, and what is written is UTF-8.
TEST_F(IniFileTest, WindowsCodePageValuesReadWithTheirAccents)
{
    // Byte 0x80 is the euro sign in the Windows code page but a control character in Latin-1, so
    // it tells the two decodings apart.
    const QByteArray windows = "[Dati_Fattura]\r\nRiga1=Citt\xe0 di Castello\r\n"
                               "Riga2=Caff\xe8 \x80 5\r\n";
    put(windows);
    EXPECT_EQ(ini.readKey(u"Dati_Fattura"_s, u"Riga1"_s), u"Città di Castello"_s);
    EXPECT_EQ(ini.readKey(u"Dati_Fattura"_s, u"Riga2"_s), u"Caffè € 5"_s);

    ini.writeKey(u"Dati_Fattura"_s, u"Riga1"_s, u"Città"_s);
    // The file now mixes encodings: Riga1 is UTF-8 while Riga2 keeps its old bytes. Both reads
    // below work only if each value is decoded by itself and not by one encoding for the whole
    // file.
    EXPECT_EQ(bytes(), "[Dati_Fattura]\r\nRiga1=Citt\xc3\xa0\r\nRiga2=Caff\xe8 \x80 5\r\n");
    EXPECT_EQ(ini.readKey(u"Dati_Fattura"_s, u"Riga1"_s), u"Città"_s);
    EXPECT_EQ(ini.readKey(u"Dati_Fattura"_s, u"Riga2"_s), u"Caffè € 5"_s);
}

// A write that cannot be completed leaves the old file byte for byte and
// raises the store's error, wherever the disk fills up.
TEST_F(IniFileTest, WriteCutShortKeepsTheOldFile)
{
    const QByteArray original = "[SetUp]\nOpenTimes=12\nIVA=20\n\n[Stampa]\nmargineSx=500\n";
    const qint64 newSize = original.size() + 2;      // IVA=20 becomes IVA=22,5
    const qint64 deletedSize = original.size() - 14; // without margineSx=500
    // The original has 52 bytes, so the file after the write would have 54 and after the delete
    // 38. The limits are thus 0, 1, 37 and 53: nothing, one byte, and one byte short of each
    // result.
    for (qint64 limit : {qint64(0), qint64(1), deletedSize - 1, newSize - 1}) {
        SCOPED_TRACE(limit);
        put(original);
        ini::testing::failWritesAfter(limit);
        EXPECT_THROW(ini.writeKey(u"SetUp"_s, u"IVA"_s, u"22,5"_s), ini::IniError);
        // A limit of 53 leaves room for the 38 bytes of the delete, which would then succeed.
        if (limit < deletedSize) {
            EXPECT_THROW(ini.deleteKey(u"Stampa"_s, u"margineSx"_s), ini::IniError);
        }
        // The limit belongs to no object, so it has to be lifted here or it would reach later
        // writes.
        ini::testing::failWritesAfter(-1);
        EXPECT_EQ(bytes(), original);
        EXPECT_EQ(filesInFolder(), QStringList{u"quarzel.ini"_s});
    }
    // A first write that fails creates no file at all.
    QFile::remove(path);
    // Three bytes are fewer than the 15 of "[SetUp]\nIVA=20\n", so the write breaks off inside the
    // header.
    ini::testing::failWritesAfter(3);
    EXPECT_THROW(ini.writeKey(u"SetUp"_s, u"IVA"_s, u"20"_s), ini::IniError);
    ini::testing::failWritesAfter(-1);
    EXPECT_TRUE(filesInFolder().isEmpty());
    ini.writeKey(u"SetUp"_s, u"IVA"_s, u"20"_s);
    EXPECT_EQ(bytes(), "[SetUp]\nIVA=20\n");
}

// The same on a real full disk: a small tmpfs (needs the right to mount, which CI has).
TEST_F(IniFileTest, FullDiskKeepsTheOldFile)
{
    const QString disk = dir.filePath(u"disk"_s);
    ASSERT_TRUE(QDir().mkdir(disk));
    const testdisk::SmallDisk small(disk, 64 << 10);
    if (!small.mounted())
        GTEST_SKIP() << "cannot mount a small tmpfs here (" << small.whyNot()
                     << "): the write limit test covers the same path";

    // From here on ini works on the small disk while path still names the file in the outer
    // folder, so bytes does not apply and the test reads through its own QFile.
    ini.setFileName(disk + u"/quarzel.ini"_s);
    ini.writeKey(u"SetUp"_s, u"OpenTimes"_s, u"3"_s);
    ini.writeKey(u"SetUp"_s, u"IVA"_s, u"20"_s);
    ini.writeKey(u"Stampa"_s, u"margineSx"_s, u"500"_s);
    QFile settings(ini.fileName());
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    const QByteArray original = settings.readAll();
    // The file is opened again by name after the failed write; a handle kept open would go on
    // showing the old content even if the name led to a new file.
    settings.close();

    // Fill the disk to the last byte.
    QFile filler(disk + u"/filler"_s);
    // Without a buffer each write goes straight to the disk and its result tells when space runs
    // out. Whole blocks go first, then single bytes take up what is left.
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size()) {
    }
    while (filler.write("x", 1) == 1) {
    }
    filler.close();

    EXPECT_THROW(ini.writeKey(u"SetUp"_s, u"IVA"_s, u"22"_s), ini::IniError);
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    EXPECT_EQ(settings.readAll(), original);
    settings.close();
    EXPECT_EQ(ini.readKey(u"SetUp"_s, u"IVA"_s), u"20"_s);
    // Hidden names are listed too, so a leftover temporary that begins with a dot would be found.
    EXPECT_EQ(QDir(disk).entryList(QDir::Files | QDir::Hidden),
              (QStringList{u"filler"_s, u"quarzel.ini"_s}));

    // With space free again the same object must write normally: the failure leaves nothing behind
    // in it.
    filler.remove();
    ini.writeKey(u"SetUp"_s, u"IVA"_s, u"22"_s);
    EXPECT_EQ(ini.readKey(u"SetUp"_s, u"IVA"_s), u"22"_s);
    EXPECT_EQ(ini.readKey(u"Stampa"_s, u"margineSx"_s), u"500"_s);
}

// Two programs writing the same file at once: every key of both arrives and
// nothing else of the file is lost.
TEST_F(IniFileTest, TwoProcessesWritingAtOnceLoseNothing)
{
    const QByteArray original = "; Quarzel\n[SetUp]\nOpenTimes=7\n";
    put(original);
    constexpr int Keys = 120;
    // Runs in the child with a store object of its own, so the two writers have only the file in
    // common. An error leaves the lambda as an exception.
    auto writer = [this](const char *prefix) {
        ini::IniFile own;
        own.setFileName(path);
        for (int i = 0; i < Keys; ++i)
            own.writeKey(u"Prova"_s, QString::fromLatin1(prefix) + QString::number(i),
                         QString::number(i));
    };
    std::vector<pid_t> children;
    for (const char *prefix : {"a", "b"}) {
        // Each child ends through _exit, which runs no destructors; a normal return would carry on
        // with the test in the child and remove the shared temporary folder.
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int status = 0;
            try {
                writer(prefix);
            } catch (...) {
                status = 1;
            }
            ::_exit(status);
        }
        children.push_back(pid);
    }
    // One deadline covers both children, so the whole wait is bounded by about a minute.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (const pid_t child : children) {
        int status = -1;
        // With WNOHANG waitpid returns 0 while the child runs, which lets the loop watch the
        // clock; a blocking wait would hang with a stuck writer.
        while (::waitpid(child, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(child, SIGKILL);
                ::waitpid(child, &status, 0);
                FAIL() << "a writer did not finish";
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_TRUE(bytes().startsWith(original));
    int found = 0;
    for (const char *prefix : {"a", "b"}) {
        for (int i = 0; i < Keys; ++i)
            found += ini.readKey(u"Prova"_s, QString::fromLatin1(prefix) + QString::number(i)) ==
                     QString::number(i);
    }
    // Each match adds one, so 240 are expected. Two writers that read the same old content and
    // then both replaced the file would lose a key and lower the count.
    EXPECT_EQ(found, 2 * Keys);
    EXPECT_EQ(filesInFolder(), QStringList{u"quarzel.ini"_s});
}

// A read while another program replaces the file sees the old file or the new
// one, never nothing.
TEST_F(IniFileTest, ReadsWhileAnotherProgramWritesNeverComeBackEmpty)
{
    // The writer never touches OpenTimes, so any answer other than 7 comes from a read that missed
    // the file.
    put("[SetUp]\nOpenTimes=7\n");
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        ini::IniFile own;
        own.setFileName(path);
        try {
            // The loop has no end: the child stops when the parent kills it, or with status 1 if a
            // write raises an error.
            for (int i = 0;; ++i)
                own.writeKey(u"Prova"_s, u"Giro"_s, QString::number(i));
        } catch (...) {
        }
        ::_exit(1);
    }
    // The other program is at work before the reads begin.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // A missing key reads as "" and converts to 0, so this waits until the writer has stored 2,
    // its third value, or ten seconds have passed.
    while (ini.readKey(u"Prova"_s, u"Giro"_s).toInt() < 2 &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    int empty = 0;
    for (int i = 0; i < 3000; ++i)
        empty += ini.readKey(u"SetUp"_s, u"OpenTimes"_s) != u"7"_s;
    ::kill(writer, SIGKILL);
    ::waitpid(writer, nullptr, 0);
    EXPECT_EQ(empty, 0);
}

} // namespace
