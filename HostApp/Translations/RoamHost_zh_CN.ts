<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>QObject</name>
    <message>
        <source>Schemes from %1</source>
        <translation>方案来自 %1</translation>
    </message>
    <message>
        <source>Sample schemes from %1</source>
        <translation>示例方案来自 %1</translation>
    </message>
    <message>
        <source>No sample schemes found; new schemes are saved to %1</source>
        <translation>未找到示例方案；新方案保存到 %1</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Language of the window: en or zh (default: the system's).</source>
        <translation>窗口的语言：en 或 zh（默认：系统的语言）。</translation>
    </message>
</context>
</TS>
