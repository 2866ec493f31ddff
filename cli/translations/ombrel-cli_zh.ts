<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>CliText</name>
    <message>
        <source>Try &apos;ombrel-cli --help&apos; for more information.</source>
        <translation>运行“ombrel-cli --help”查看用法。</translation>
    </message>
    <message>
        <source>unknown report format &apos;%1&apos;: use tsv or json</source>
        <translation>未知的报告格式“%1”：可用 tsv 或 json</translation>
    </message>
    <message>
        <source>no command given</source>
        <translation>没有给出命令</translation>
    </message>
    <message>
        <source>unknown command &apos;%1&apos;</source>
        <translation>未知的命令“%1”</translation>
    </message>
    <message>
        <source>option &apos;%1&apos; needs a value</source>
        <translation>选项“%1”需要一个值</translation>
    </message>
    <message>
        <source>option &apos;%1&apos; takes no value</source>
        <translation>选项“%1”不带值</translation>
    </message>
    <message>
        <source>a pattern is &apos;*.&apos; and an extension, such as *.htm, without &apos;?&apos;: &apos;%1&apos;</source>
        <translation>扩展名模式应为“*.”加扩展名（如 *.htm），且不能含有“?”：“%1”</translation>
    </message>
    <message>
        <source>unknown option &apos;%1&apos;</source>
        <translation>未知的选项“%1”</translation>
    </message>
    <message numerus="yes">
        <source>%n file(s): %1 to convert, %2 to skip, %3 would fail; nothing was changed</source>
        <translation>
            <numerusform>%n 个文件：%1 个将转换，%2 个将跳过，%3 个将失败；没有改动任何文件</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n file(s): %1 converted, %2 skipped, %3 failed</source>
        <translation>
            <numerusform>%n 个文件：%1 个已转换，%2 个已跳过，%3 个失败</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n converted web page(s) still declare their old charset; convert again with --meta</source>
        <translation>
            <numerusform>有%n个网页文件的编码标签仍为旧编码，可加上 --meta 后再转换一次</numerusform>
        </translation>
    </message>
    <message>
        <source>cannot read the list &apos;%1&apos;: %2</source>
        <translation>无法读取列表“%1”：%2</translation>
    </message>
    <message>
        <source>%1/%2 files</source>
        <translation>%1/%2 个文件</translation>
    </message>
    <message>
        <source>%1 MB/s</source>
        <translation>%1 MB/秒</translation>
    </message>
    <message>
        <source>%1 left</source>
        <translation>剩余 %1</translation>
    </message>
    <message>
        <source>cannot write the report: %1</source>
        <translation>无法写出报告：%1</translation>
    </message>
    <message>
        <source>stopped by signal %1: %2 converted, %3 not worked on</source>
        <translation>收到信号 %1，已停止：%2 个已转换，%3 个未处理</translation>
    </message>
    <message>
        <source>unknown target &apos;%1&apos;: use %2</source>
        <translation>未知的目标编码“%1”：可用 %2</translation>
    </message>
    <message>
        <source>TARGET</source>
        <translation>目标编码</translation>
    </message>
    <message>
        <source>the target encoding (see Targets below); detect: utf8
unless given</source>
        <translation>目标编码（见下面的“目标编码”）；detect 未给出时
为 utf8</translation>
    </message>
    <message>
        <source>also rewrite the charset declaration of web pages</source>
        <translation>同时转换网页文件中的编码标签</translation>
    </message>
    <message>
        <source>scan the subfolders of each folder too</source>
        <translation>同时查找各目录的子目录</translation>
    </message>
    <message>
        <source>P</source>
        <translation>模式</translation>
    </message>
    <message>
        <source>take files matching P (such as *.htm) instead of the
default patterns; may be repeated</source>
        <translation>只取匹配该模式（如 *.htm）的文件，代替默认的
模式；可以重复</translation>
    </message>
    <message>
        <source>report what would be done, changing nothing</source>
        <translation>只报告将会做什么，不改动任何文件</translation>
    </message>
    <message>
        <source>FORMAT</source>
        <translation>格式</translation>
    </message>
    <message>
        <source>tsv (the default) or json (one object a line)</source>
        <translation>tsv（默认）或 json（每行一个对象）</translation>
    </message>
    <message>
        <source>LIST</source>
        <translation>列表</translation>
    </message>
    <message>
        <source>also take the paths in LIST, one a line (&apos;-&apos;: standard
input)</source>
        <translation>同时取列表中的路径，每行一个（“-”表示标准
输入）</translation>
    </message>
    <message>
        <source>the lists separate paths with NUL, as find -print0 writes</source>
        <translation>列表中的路径以 NUL 分隔，与 find -print0 的输出相同</translation>
    </message>
    <message>
        <source>show this help</source>
        <translation>显示本帮助</translation>
    </message>
    <message>
        <source>show the version</source>
        <translation>显示版本</translation>
    </message>
    <message>
        <source>convert needs a target: --to %1</source>
        <translation>convert 需要目标编码：--to %1</translation>
    </message>
    <message>
        <source>what follows is a path, even if it begins with &apos;-&apos;</source>
        <translation>其后的参数都是路径，即使以“-”开头</translation>
    </message>
    <message>
        <source>Targets, and the other names each one answers to (letter case ignored):</source>
        <translation>目标编码，以及各自也可用的其他名称（不区分大小写）：</translation>
    </message>
    <message>
        <source>utf8 and utf16 (UTF-16LE) begin the file with a byte-order mark, utf8-nobom does
not; gb2312 is code page 936, that is GBK.

Each file gets a line on standard output: the action (convert, skip or fail),
the detected code and charset, whether its text is plausible in that charset,
the path, and the reason of a failure with its stable name (such as
invalid-bytes), separated by tabs. A summary goes to standard error, with a
progress bar when that is a terminal.

Exit status: 0 when every file is fine, 1 when some failed, 2 for wrong use.
</source>
        <translation>utf8 和 utf16（UTF-16LE）在文件开头写入BOM，utf8-nobom 不写；gb2312 即代码页
936，也就是 GBK。

每个文件在标准输出上占一行：操作（convert、skip 或 fail）、检测到的编码代码和
字符集、文本按该字符集读是否合理、路径，以及失败的原因和它的固定名称（如
invalid-bytes），以制表符分隔。汇总写到标准错误；标准错误是终端时还显示进度条。

退出状态：所有文件都正常为 0，有文件失败为 1，用法错误为 2。
</translation>
    </message>
    <message>
        <source>unknown source charset &apos;%1&apos;: ombrel-cli --help lists them</source>
        <translation>未知的原文件编码“%1”：ombrel-cli --help 列出了可用的编码</translation>
    </message>
    <message>
        <source>NAME</source>
        <translation>编码</translation>
    </message>
    <message>
        <source>read every file as the charset NAME (see Sources below)
instead of telling each one&apos;s: auto, the default</source>
        <translation>把每个文件都按该编码读取（见下面的“原文件编码”），
不再逐个识别：auto 为默认值，即逐个识别</translation>
    </message>
    <message>
        <source>Sources, and the other names each one answers to (letter case ignored):</source>
        <translation>原文件编码，以及各自也可用的其他名称（不区分大小写）：</translation>
    </message>
    <message>
        <source>each file&apos;s own, as detected (the default)</source>
        <translation>每个文件自己的编码，逐个识别（默认）</translation>
    </message>
    <message>
        <source>&apos;-&apos; (standard input) is the only path when it is given</source>
        <translation>给出“-”（标准输入）时，它必须是唯一的路径</translation>
    </message>
    <message>
        <source>cannot spool standard input: %1</source>
        <translation>无法暂存标准输入：%1</translation>
    </message>
    <message>
        <source>cannot read standard input: %1</source>
        <translation>无法读取标准输入：%1</translation>
    </message>
    <message>
        <source>(standard input)</source>
        <translation>（标准输入）</translation>
    </message>
    <message>
        <source>cannot read the converted text: %1</source>
        <translation>无法读取转换后的文本：%1</translation>
    </message>
    <message>
        <source>cannot write the output: %1</source>
        <translation>无法写出输出：%1</translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) with nothing to do copied into &apos;%1&apos; as they are</source>
        <translation>
            <numerusform>%n 个无需转换的文件已按原样复制到“%1”</numerusform>
        </translation>
    </message>
    <message>
        <source>SUFFIX</source>
        <translation>后缀</translation>
    </message>
    <message>
        <source>keep each original beside its new file, named as it with
SUFFIX (~ unless given) after it</source>
        <translation>把每个原文件保留在新文件旁边，文件名后加上该后缀
（未给出时为 ~）</translation>
    </message>
    <message>
        <source>a backup suffix is a part of a name, not empty and without &apos;/&apos;: &apos;%1&apos;</source>
        <translation>备份后缀是文件名的一部分，不能为空，也不能含有“/”：“%1”</translation>
    </message>
    <message>
        <source>give each new file its original&apos;s modification time</source>
        <translation>让每个新文件保留原文件的修改时间</translation>
    </message>
    <message>
        <source>DIR</source>
        <translation>目录</translation>
    </message>
    <message>
        <source>write the new files into DIR, under their names below the
folder given, and leave the originals as they are; files
with nothing to do are copied, so that DIR is complete</source>
        <translation>把新文件写到该目录中，沿用它们在所给目录下的名称，原文件
不作改动；无需转换的文件按原样复制，使该目录完整</translation>
    </message>
    <message>
        <source>--backup and --output-dir are for files: standard input goes to standard output</source>
        <translation>--backup 和 --output-dir 只用于文件：标准输入写到标准输出</translation>
    </message>
    <message>
        <source>--backup keeps originals, which --output-dir never replaces: give one of them</source>
        <translation>--backup 保留被替换的原文件，而 --output-dir 从不替换原文件：只能给出其中一个</translation>
    </message>
    <message>
        <source>cannot make the output folder &apos;%1&apos;: %2</source>
        <translation>无法创建输出目录“%1”：%2</translation>
    </message>
    <message>
        <source>the output folder &apos;%1&apos; and &apos;%2&apos; lie one in the other: a copy could be written over an original</source>
        <translation>输出目录“%1”与“%2”互相包含：副本可能会覆盖原文件</translation>
    </message>
    <message>
        <source>&apos;%1&apos; takes no file: &apos;*&apos; stands only for the name before the extension, and a name holds no &apos;/&apos;; give each extension, such as *.htm and *.html</source>
        <translation>“%1”不会选中任何文件：“*”只代表扩展名前面的文件名，文件名中也不会有“/”；请逐个给出扩展名，如 *.htm 和 *.html</translation>
    </message>
    <message>
        <source>cannot write the journal &apos;%1&apos;: %2</source>
        <translation>无法写入运行记录“%1”：%2</translation>
    </message>
    <message>
        <source>journal: %1 (ombrel-cli undo %1 puts back what this run changed)</source>
        <translation>运行记录：%1（ombrel-cli undo %1 可撤销这次运行的改动）</translation>
    </message>
    <message>
        <source>FILE</source>
        <translation>文件</translation>
    </message>
    <message>
        <source>an empty path names no file</source>
        <translation>空路径不指向任何文件</translation>
    </message>
    <message>
        <source>undo takes one journal</source>
        <translation>undo 只接受一个运行记录</translation>
    </message>
    <message>
        <source>rename-names needs a path</source>
        <translation>rename-names 需要路径</translation>
    </message>
    <message>
        <source>--journal is for files replaced: with standard input or --output-dir no original is</source>
        <translation>--journal 只用于被替换的文件：使用标准输入或 --output-dir 时不会替换原文件</translation>
    </message>
    <message>
        <source>Usage: ombrel-cli convert --to TARGET [OPTION]... [PATH]...
       ombrel-cli detect [--to TARGET] [OPTION]... [PATH]...
       ombrel-cli rename-names [--dry-run] [--journal FILE] PATH...
       ombrel-cli undo JOURNAL
Re-encodes text and web-page files in place (convert), or tells what each file
is and what convert would do with it, changing nothing (detect).

A folder is scanned for the files whose extensions match the patterns; a file
is taken as it is. Files already in the target encoding are left alone.
With no path, or the path &apos;-&apos;, convert reads standard input and writes its
text, converted, to standard output; a refused text writes nothing.
rename-names gives each file and folder whose name is GBK, not UTF-8, the
UTF-8 name of its GBK reading. undo puts back what a run&apos;s journal says it
changed, where the file is still as the run left it.

</source>
        <translation>用法：ombrel-cli convert --to 目标编码 [选项]... [路径]...
      ombrel-cli detect [--to 目标编码] [选项]... [路径]...
      ombrel-cli rename-names [--dry-run] [--journal 文件] 路径...
      ombrel-cli undo 运行记录
就地转换文本文件和网页文件的编码（convert），或者说明每个文件是什么编码、
convert 会怎样处理它，不改动任何文件（detect）。

目录按扩展名模式查找其中的文件；文件按原样取用。已是目标编码的文件不会改动。
没有给出路径或路径为“-”时，convert 读取标准输入，把转换后的文本写到标准输出；
被拒绝的文本不输出任何内容。
rename-names 把名称是GBK而不是UTF-8的文件和目录改为其GBK读法的UTF-8名称。
undo 撤销运行记录中的改动，只恢复仍保持那次运行结果的文件。

</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1：%2</translation>
    </message>
    <message>
        <source>write what the run changes to FILE, for undo (convert:
also keeps backups, as --backup does; a run with --backup
alone keeps one under $XDG_STATE_HOME/ombrel/)</source>
        <translation>把这次运行的改动记入该文件，以便撤销（convert：同时
像 --backup 一样保留原文件；只给出 --backup 时，记录
放在 $XDG_STATE_HOME/ombrel/ 下）</translation>
    </message>
</context>
</TS>
