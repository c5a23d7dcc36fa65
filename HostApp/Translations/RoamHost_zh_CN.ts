<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>FrameExport</name>
    <message>
        <source>Frame rate and size must be positive</source>
        <translation>帧率和尺寸必须为正</translation>
    </message>
    <message>
        <source>Cannot create the folder %1</source>
        <translation>无法创建文件夹 %1</translation>
    </message>
    <message>
        <source>Cannot write %1: %2</source>
        <translation>无法写入 %1：%2</translation>
    </message>
    <message>
        <source>ffmpeg failed: %1</source>
        <translation>ffmpeg 失败：%1</translation>
    </message>
</context>
<context>
    <name>HostWindow</name>
    <message>
        <source>&amp;File</source>
        <translation>文件(&amp;F)</translation>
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
    <message>
        <source>Roam schemes (*.json);;All files (*)</source>
        <translation>漫游方案 (*.json);;所有文件 (*)</translation>
    </message>
    <message>
        <source>&amp;New</source>
        <translation>新建(&amp;N)</translation>
    </message>
    <message>
        <source>&amp;Open…</source>
        <translation>打开(&amp;O)…</translation>
    </message>
    <message>
        <source>Open &amp;Recent</source>
        <translation>最近打开(&amp;R)</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>保存(&amp;S)</translation>
    </message>
    <message>
        <source>Save &amp;As…</source>
        <translation>另存为(&amp;A)…</translation>
    </message>
    <message>
        <source>&amp;Export Fly-Through…</source>
        <translation>导出漫游(&amp;E)…</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>编辑(&amp;E)</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>撤销(&amp;U)</translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation>重做(&amp;R)</translation>
    </message>
    <message>
        <source>&amp;Linear Camera Interpolation</source>
        <translation>线性相机插值(&amp;L)</translation>
    </message>
    <message>
        <source>L&amp;oop Playback</source>
        <translation>循环播放(&amp;O)</translation>
    </message>
    <message>
        <source>&amp;Back to the Fly-Through Camera</source>
        <translation>回到漫游相机(&amp;B)</translation>
    </message>
    <message>
        <source>No road shown: %1</source>
        <translation>未显示道路：%1</translation>
    </message>
    <message>
        <source>The current scheme has no keyframes to play</source>
        <translation>当前方案没有可播放的关键帧</translation>
    </message>
    <message>
        <source>Open Schemes</source>
        <translation>打开方案</translation>
    </message>
    <message>
        <source>The schemes could not be opened.</source>
        <translation>无法打开方案。</translation>
    </message>
    <message>
        <source>Opened %1</source>
        <translation>已打开 %1</translation>
    </message>
    <message>
        <source>%1 was changed by another program since it was opened here.</source>
        <translation>%1 在此打开后已被其他程序修改。</translation>
    </message>
    <message>
        <source>Overwrite it with the schemes shown here?</source>
        <translation>用此处显示的方案覆盖它吗？</translation>
    </message>
    <message>
        <source>Overwrite</source>
        <translation>覆盖</translation>
    </message>
    <message>
        <source>Save As…</source>
        <translation>另存为…</translation>
    </message>
    <message>
        <source>Save Schemes As</source>
        <translation>方案另存为</translation>
    </message>
    <message>
        <source>Rendering frames…</source>
        <translation>正在渲染帧…</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Encoding the video…</source>
        <translation>正在编码视频…</translation>
    </message>
    <message numerus="yes">
        <source>Export cancelled after %n frame(s)</source>
        <translation><numerusform>导出在 %n 帧后取消</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>Exported %n frame(s) and %1</source>
        <translation><numerusform>已导出 %n 帧和 %1</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>Exported %n frame(s) to %1</source>
        <translation><numerusform>已导出 %n 帧到 %1</numerusform></translation>
    </message>
    <message>
        <source>The schemes in %1 have changes that are not saved.</source>
        <translation>%1 中的方案有未保存的更改。</translation>
    </message>
    <message>
        <source>Save them first?</source>
        <translation>先保存吗？</translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation>%1 秒</translation>
    </message>
    <message numerus="yes">
        <source>%n keyframe(s) beyond 86,399.99 s, out of the editor's reach</source>
        <translation><numerusform>%n 个关键帧超出 86,399.99 秒，编辑器无法到达</numerusform></translation>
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
    <message>
        <source>A small host for the roam panel module.</source>
        <translation>漫游面板模块的小型宿主程序。</translation>
    </message>
    <message>
        <source>Scheme file to edit (default: the sample).</source>
        <translation>要编辑的方案文件（默认：示例）。</translation>
    </message>
    <message>
        <source>Write a PNG of the window once it is shown, then exit.</source>
        <translation>窗口显示后写入其 PNG 截图，然后退出。</translation>
    </message>
    <message>
        <source>Set the current time first (seconds).</source>
        <translation>先设置当前时间（秒）。</translation>
    </message>
    <message>
        <source>The scheme to show or export (default: the first).</source>
        <translation>要显示或导出的方案（默认：第一个）。</translation>
    </message>
    <message>
        <source>Render the scheme's fly-through into numbered PNG frames (and an MP4 when ffmpeg is installed) in the folder, then exit.</source>
        <translation>将方案的漫游渲染为文件夹中编号的 PNG 帧（安装了 ffmpeg 时另有 MP4），然后退出。</translation>
    </message>
    <message>
        <source>Frames per second of an export (25).</source>
        <translation>导出的每秒帧数（25）。</translation>
    </message>
    <message>
        <source>Frame size of an export (1280x720).</source>
        <translation>导出的帧尺寸（1280x720）。</translation>
    </message>
    <message>
        <source>Print the milliseconds from start to the first painted frame, then exit.</source>
        <translation>打印从启动到第一帧绘制的毫秒数，然后退出。</translation>
    </message>
</context>
<context>
    <name>roamhost::ExportDialog</name>
    <message>
        <source>Export Fly-Through</source>
        <translation>导出漫游</translation>
    </message>
    <message>
        <source>Browse…</source>
        <translation>浏览…</translation>
    </message>
    <message>
        <source>Folder:</source>
        <translation>文件夹：</translation>
    </message>
    <message>
        <source> px</source>
        <translation> 像素</translation>
    </message>
    <message>
        <source> fps</source>
        <translation> 帧/秒</translation>
    </message>
    <message>
        <source>Width:</source>
        <translation>宽度：</translation>
    </message>
    <message>
        <source>Height:</source>
        <translation>高度：</translation>
    </message>
    <message>
        <source>Frame rate:</source>
        <translation>帧率：</translation>
    </message>
    <message>
        <source>Numbered PNG frames and flythrough.mp4 (ffmpeg)</source>
        <translation>编号的 PNG 帧和 flythrough.mp4（ffmpeg）</translation>
    </message>
    <message>
        <source>Numbered PNG frames (install ffmpeg for an MP4 as well)</source>
        <translation>编号的 PNG 帧（安装 ffmpeg 可另得 MP4）</translation>
    </message>
    <message>
        <source>Export Folder</source>
        <translation>导出文件夹</translation>
    </message>
</context>
<context>
    <name>roamhost::SchemeDocument</name>
    <message>
        <source>Untitled</source>
        <translation>未命名</translation>
    </message>
    <message>
        <source>No scheme store is installed</source>
        <translation>未安装方案存储</translation>
    </message>
    <message>
        <source>The schemes have no file yet</source>
        <translation>方案尚无文件</translation>
    </message>
</context>
</TS>
