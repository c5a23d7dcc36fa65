<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>HostWindow</name>
    <message>
        <source>&amp;File</source>
        <translation>文件(&amp;F)</translation>
    </message>
    <message>
        <source>&amp;Save Schemes</source>
        <translation>保存方案(&amp;S)</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>退出(&amp;Q)</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>视图(&amp;V)</translation>
    </message>
    <message>
        <source>Schemes saved to %1</source>
        <translation>方案已保存到 %1</translation>
    </message>
    <message>
        <source>Saving the schemes to %1 failed</source>
        <translation>方案保存到 %1 失败</translation>
    </message>
    <message>
        <source>The roam panel could not be shown</source>
        <translation>无法显示漫游面板</translation>
    </message>
</context>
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
