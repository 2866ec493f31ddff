<?xml version='1.0' encoding='utf-8'?>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>Error</name>
    <message>
        <source>%1“%2”失败：%3</source>
        <translation>%1 '%2' failed: %3</translation>
    </message>
    <message>
        <source>路径“%1”含有不能出现在路径中的字符</source>
        <translation>The path '%1' holds characters no path may hold</translation>
    </message>
    <message>
        <source>“%1”不是普通文件</source>
        <translation>'%1' is not a regular file</translation>
    </message>
    <message>
        <source>打开文件</source>
        <translation>Opening the file</translation>
    </message>
    <message>
        <source>读取文件</source>
        <translation>Reading the file</translation>
    </message>
    <message>
        <source>（GBK文件名）</source>
        <translation> (a GBK name)</translation>
    </message>
    <message>
        <source>（文件末尾）</source>
        <translation>(the end of the file)</translation>
    </message>
    <message>
        <source>“%1”不是有效的%2文本：偏移%3处的字节%4无法解码，文件未改动</source>
        <translation>'%1' is not valid %2 text: the bytes %4 at offset %3 cannot be decoded; the file is unchanged</translation>
    </message>
    <message>
        <source>“%1”是UTF-32文本，不能转换，文件未改动</source>
        <translation>'%1' is UTF-32 text, which cannot be converted; the file is unchanged</translation>
    </message>
    <message>
        <source>“%1”大半是NUL字节，不是文本，文件未改动</source>
        <translation>'%1' is mostly NUL bytes, not text; the file is unchanged</translation>
    </message>
    <message>
        <source>“%1”第%2行的字符“%3”（U+%4）无法用%5表示，文件未改动</source>
        <translation>The character '%3' (U+%4) on line %2 of '%1' cannot be written in %5; the file is unchanged</translation>
    </message>
    <message>
        <source>“%1”在转换过程中被其他程序修改，没有转换</source>
        <translation>'%1' was changed by another program during its conversion; not converted</translation>
    </message>
    <message>
        <source>“%1”还有其他硬链接，替换它会拆开这些链接，因此没有转换</source>
        <translation>'%1' has other hard links, which replacing it would split; not converted</translation>
    </message>
    <message>
        <source>“%1”在那次运行之后又被改动过，没有恢复</source>
        <translation>'%1' was changed after the run; not put back</translation>
    </message>
    <message>
        <source>“%1”的原文件备份已不在或已被改动，没有恢复</source>
        <translation>The backup of the original of '%1' is gone or was changed; not put back</translation>
    </message>
    <message>
        <source>“%1”不是 ombrel-cli 运行的记录</source>
        <translation>'%1' is no journal of an ombrel-cli run</translation>
    </message>
    <message>
        <source>“%1”属于另一个用户，不能用作运行的记录</source>
        <translation>'%1' belongs to another user; it cannot be taken as the journal of a run</translation>
    </message>
    <message>
        <source>其他用户可以改写“%1”或在它所在的目录中替换它，不能用作运行的记录</source>
        <translation>Another user may write '%1' or replace it in its folder; it cannot be taken as the journal of a run</translation>
    </message>
    <message>
        <source>“%1”的备份不在它所在的目录中或不以它的名称开头，没有恢复</source>
        <translation>The backup of '%1' is not beside it in its folder under its name and a suffix; not put back</translation>
    </message>
    <message>
        <source>“%1”的备份的所有者或组与它不同，没有恢复</source>
        <translation>The backup of '%1' has another owner or group than the file; not put back</translation>
    </message>
    <message>
        <source>“%1”已是运行之前的原文件</source>
        <translation>'%1' is the original already, as before the run</translation>
    </message>
    <message>
        <source>“%1”的名称既不是UTF-8也不是有效的GBK，没有改名</source>
        <translation>The name of '%1' is neither UTF-8 nor valid GBK; not renamed</translation>
    </message>
    <message>
        <source>“%1”要改成的名称已被另一个文件使用，没有改名</source>
        <translation>'%1' was not renamed: the name it would get belongs to another file already</translation>
    </message>
    <message>
        <source>无法在“%1”旁边保留原文件的备份，文件未改动：%2</source>
        <translation>Cannot keep the original of '%1' beside it as a backup; the file is unchanged: %2</translation>
    </message>
    <message>
        <source>无法在“%1”所在的目录中创建临时文件，文件未改动：%2</source>
        <translation>Cannot make a temporary file in the folder of '%1'; the file is unchanged: %2</translation>
    </message>
    <message>
        <source>无法让新文件保持“%1”的所有者和用户组，因此没有转换</source>
        <translation>The new file cannot keep the owner and group of '%1'; not converted</translation>
    </message>
    <message>
        <source>设置权限</source>
        <translation>Setting the permissions of</translation>
    </message>
    <message>
        <source>写入文件</source>
        <translation>Writing the file</translation>
    </message>
    <message>
        <source>替换文件</source>
        <translation>Replacing the file</translation>
    </message>
    <message>
        <source>列出目录</source>
        <translation>Listing the folder</translation>
    </message>
    <message>
        <source>读取属性</source>
        <translation>Reading the attributes of</translation>
    </message>
    <message>
        <source>“%1”设置了不可修改标志（chattr +i），无法替换，因此没有转换</source>
        <translation>'%1' is immutable (chattr +i) and cannot be replaced; not converted</translation>
    </message>
    <message>
        <source>“%1”设置了只可追加标志（chattr +a），无法替换，因此没有转换</source>
        <translation>'%1' is append-only (chattr +a) and cannot be replaced; not converted</translation>
    </message>
    <message>
        <source>“%1”所在的目录设置了不可修改标志（chattr +i），无法在其中替换文件，因此没有转换</source>
        <translation>The folder of '%1' is immutable (chattr +i): no file in it can be replaced; not converted</translation>
    </message>
    <message>
        <source>“%1”所在的目录设置了只可追加标志（chattr +a），无法在其中替换文件，因此没有转换</source>
        <translation>The folder of '%1' is append-only (chattr +a): no file in it can be replaced; not converted</translation>
    </message>
    <message>
        <source>读取“%1”的文件标志失败：%2</source>
        <translation>Reading the file flags of '%1' failed: %2</translation>
    </message>
    <message>
        <source>读取“%1”所在目录的文件标志失败：%2</source>
        <translation>Reading the file flags of the folder of '%1' failed: %2</translation>
    </message>
    <message>
        <source>无法让新文件保持“%1”的文件标志（chattr）：%2，因此没有转换</source>
        <translation>The new file cannot keep the file flags (chattr) of '%1': %2; not converted</translation>
    </message>
    <message>
        <source>读取“%1”的扩展属性失败：%2</source>
        <translation>Reading the extended attributes of '%1' failed: %2</translation>
    </message>
    <message>
        <source>读取“%1”的扩展属性%2失败：%3</source>
        <translation>Reading the extended attribute %2 of '%1' failed: %3</translation>
    </message>
    <message>
        <source>无法让新文件保持“%1”的扩展属性%2：%3，因此没有转换</source>
        <translation>The new file cannot keep the extended attribute %2 of '%1': %3; not converted</translation>
    </message>
    <message>
        <source>新文件从目录得到了“%1”没有的扩展属性%2，无法去掉：%3，因此没有转换</source>
        <translation>The new file got the extended attribute %2, which '%1' lacks, from its folder and it cannot be removed: %3; not converted</translation>
    </message>
    <message>
        <source>“%1”正被其他程序以写入方式打开，替换后那个程序写入的内容会丢失，因此没有转换</source>
        <translation>'%1' is open for writing in another program, whose writes a replacement would lose; not converted</translation>
    </message>
    <message>
        <source>“%1”在转换过程中被其他程序以写入方式打开，没有转换</source>
        <translation>'%1' was opened for writing by another program during its conversion; not converted</translation>
    </message>
    <message>
        <source>“%1”太大，内存不足，文件未改动</source>
        <translation>'%1' is too large for the memory there is; the file is unchanged</translation>
    </message>
    <message>
        <source>转换“%1”失败：%2</source>
        <translation>Converting '%1' failed: %2</translation>
    </message>
    <message>
        <source>没有编码代码为%1的字符集</source>
        <translation>No charset has the encoding code %1</translation>
    </message>
    <message>
        <source>目标编码代码%1无效</source>
        <translation>The target encoding code %1 is not valid</translation>
    </message>
    <message>
        <source>无法打开字符集%1：%2</source>
        <translation>Cannot open the charset %1: %2</translation>
    </message>
    <message>
        <source>所选文件的名称共长 %1 个字符，超过了 %2 个字符的上限</source>
        <translation>The names of the chosen files are %1 characters long, over the limit of %2</translation>
    </message>
    <message>
        <source>所选的文件不在同一个目录中</source>
        <translation>The chosen files are not in one folder</translation>
    </message>
    <message>
        <source>“%1”看起来不是%2编码的文本，文件未改动</source>
        <translation>'%1' does not look like %2 text; the file is unchanged</translation>
    </message>
    <message>
        <source>“%1”看起来是%2编码，不是%3，文件未改动</source>
        <translation>'%1' looks like %2, not %3; the file is unchanged</translation>
    </message>
    <message>
        <source>“%1”可能是%2或%3编码，请指定原文件编码</source>
        <translation>'%1' may be %2 or %3; name the source encoding</translation>
    </message>
    <message>
        <source>“%1”是%2文本，但偏移%3处夹有UTF-8编码的字符（字节%4），文件未改动</source>
        <translation>'%1' is %2 text, but holds a UTF-8 character at offset %3 (bytes %4); the file is unchanged</translation>
    </message>
    <message>
        <source>无法接收结束程序的信号：%1</source>
        <translation>Cannot catch the signals that end the program: %1</translation>
    </message>
    <message>
        <source>“%1”是另一个用户的符号链接，指向的文件不属于该用户，为安全起见没有跟随，文件未改动</source>
        <translation>'%1' is a symbolic link of another user to a file that is not theirs; not followed, for safety; the file is unchanged</translation>
    </message>
    <message>
        <source>“%1”的路径经过一个既不属于当前用户也不属于root的符号链接，为安全起见没有跟随，文件未改动</source>
        <translation>The path of '%1' goes through a symbolic link that belongs neither to the current user nor to root, which is not followed for safety; the file is unchanged</translation>
    </message>
    <message>
        <source>“%1”：另一个程序刚刚修改了该文件，没有转换</source>
        <translation>'%1': another program has just changed the file; not converted</translation>
    </message>
    <message>
        <source>“%1”：另一个程序刚刚修改了该文件，而把它的版本换回原处失败：%2；该文件现为转换后的文件，另一个程序的版本保存为“%3”</source>
        <translation>'%1': another program has just changed the file, and putting its version back failed: %2; the file is now the converted one, and the other program's version is kept as '%3'</translation>
    </message>
    <message>
        <source>“%1”是一个符号链接，它指向所扫描的目录之外或不属于该链接的所有者与当前用户的文件，没有加入</source>
        <translation>'%1' is a symbolic link to a file outside the folder scanned, or to a file that belongs neither to the link's owner nor to the current user; not added</translation>
    </message>
</context>
</TS>