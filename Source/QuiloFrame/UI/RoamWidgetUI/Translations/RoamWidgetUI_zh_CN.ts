<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="zh_CN">
<context>
    <name>quilo::CGanttChartWidget</name>
    <message>
        <source>关键帧甘特图</source>
        <translation>关键帧甘特图</translation>
    </message>
</context>
<context>
    <name>quilo::CKeyframeToolsWidget</name>
    <message>
        <source>删除关键帧</source>
        <translation>删除关键帧</translation>
    </message>
    <message>
        <source>添加关键帧</source>
        <translation>添加关键帧</translation>
    </message>
</context>
<context>
    <name>quilo::CKeyframeWidget</name>
    <message>
        <source>关键帧 %1 s</source>
        <translation>关键帧 %1 s</translation>
    </message>
</context>
<context>
    <name>quilo::CPlayerWidget</name>
    <message>
        <source>当前时间</source>
        <translation>当前时间</translation>
    </message>
    <message>
        <source>跳转到时间（秒）</source>
        <translation>跳转到时间（秒）</translation>
    </message>
    <message>
        <source>播放</source>
        <translation>播放</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>暂停</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>缩放</source>
        <translation>缩放</translation>
    </message>
    <message>
        <source>The time must be from %1 to %2 s.</source>
        <translation>时间须在 %1 到 %2 秒之间。</translation>
    </message>
    <message>
        <source>The time takes at most %1 decimals.</source>
        <translation>时间最多 %1 位小数。</translation>
    </message>
</context>
<context>
    <name>quilo::CRoamPanel</name>
    <message>
        <source>提示</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>关键帧创建失败，请选择动画重新创建。</source>
        <translation>关键帧创建失败，请选择动画重新创建。</translation>
    </message>
    <message>
        <source>是否删除%1</source>
        <translation>是否删除%1</translation>
    </message>
    <message>
        <source>方案名不能为空!</source>
        <translation>方案名不能为空!</translation>
    </message>
    <message>
        <source>%1和已有的方案名字重复</source>
        <translation>%1和已有的方案名字重复</translation>
    </message>
    <message>
        <source>关键帧删除失败，请选择动画。</source>
        <translation>关键帧删除失败，请选择动画。</translation>
    </message>
    <message>
        <source>当前时间没有关键帧，未删除任何关键帧。</source>
        <translation>当前时间没有关键帧，未删除任何关键帧。</translation>
    </message>
    <message>
        <source>Replace keyframe at %1 s</source>
        <translation>替换 %1 s 处的关键帧</translation>
    </message>
    <message>
        <source>Capture keyframe at %1 s</source>
        <translation>添加 %1 s 处的关键帧</translation>
    </message>
    <message>
        <source>Add scheme &quot;%1&quot;</source>
        <translation>添加方案&quot;%1&quot;</translation>
    </message>
    <message>
        <source>Rename scheme &quot;%1&quot; to &quot;%2&quot;</source>
        <translation>将方案&quot;%1&quot;重命名为&quot;%2&quot;</translation>
    </message>
    <message>
        <source>Retime &quot;%1&quot; to %2 km/h</source>
        <translation>按 %2 km/h 重新分配&quot;%1&quot;的时间</translation>
    </message>
    <message numerus="yes">
        <source>Add scheme &quot;%1&quot; with %n keyframe(s)</source>
        <translation>
            <numerusform>添加含 %n 个关键帧的方案&quot;%1&quot;</numerusform>
        </translation>
    </message>
    <message>
        <source>Move keyframe %1 s → %2 s</source>
        <translation>移动关键帧 %1 s → %2 s</translation>
    </message>
    <message>
        <source>Delete keyframe at %1 s</source>
        <translation>删除 %1 s 处的关键帧</translation>
    </message>
    <message>
        <source>Retime to a Driving Speed...</source>
        <translation>按行车速度重新分配时间...</translation>
    </message>
    <message>
        <source>Retime &quot;%1&quot;</source>
        <translation>重新分配&quot;%1&quot;的时间</translation>
    </message>
    <message>
        <source>Driving speed (km/h):</source>
        <translation>行车速度（km/h）：</translation>
    </message>
    <message>
        <source>Delete scheme &quot;%1&quot;</source>
        <translation>删除方案&quot;%1&quot;</translation>
    </message>
    <message>
        <source>视点漫游面板</source>
        <translation>视点漫游面板</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>播放</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>暂停</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>Time in seconds: Enter moves the current time there</source>
        <translation>时间（秒）：按回车将当前时间移到此处</translation>
    </message>
    <message>
        <source>Capture a keyframe of the current scheme at the current time</source>
        <translation>在当前时间为当前方案添加关键帧</translation>
    </message>
    <message>
        <source>Delete the current scheme&apos;s keyframe at the current time</source>
        <translation>删除当前方案在当前时间的关键帧</translation>
    </message>
    <message>
        <source>Add a roam scheme</source>
        <translation>添加漫游方案</translation>
    </message>
    <message>
        <source>Delete the current roam scheme</source>
        <translation>删除当前漫游方案</translation>
    </message>
    <message>
        <source>Zoom the timeline (Ctrl+wheel over the timeline)</source>
        <translation>缩放时间轴（在时间轴上按住 Ctrl 滚动滚轮）</translation>
    </message>
    <message>
        <source>%1 m · %2 s · %3 km/h</source>
        <translation>长 %1 m · 历时 %2 s · 速度 %3 km/h</translation>
    </message>
    <message numerus="yes">
        <source>Move %n keyframe(s) by %1 s</source>
        <translation>
            <numerusform>将 %n 个关键帧移动 %1 s</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Delete %n keyframe(s)</source>
        <translation>
            <numerusform>删除 %n 个关键帧</numerusform>
        </translation>
    </message>
    <message>
        <source>Copy Keyframes</source>
        <translation>复制关键帧</translation>
    </message>
    <message>
        <source>Paste Keyframes</source>
        <translation>粘贴关键帧</translation>
    </message>
    <message>
        <source>Constant speed…</source>
        <translation>匀速…</translation>
    </message>
    <message>
        <source>Select a scheme to paste the keyframes into.</source>
        <translation>请选择要粘贴关键帧的动画。</translation>
    </message>
    <message>
        <source>The keyframes cannot be pasted at %1 s: one of them would land on a keyframe of &quot;%2&quot; or past the end of the timeline.</source>
        <translation>无法在 %1 s 处粘贴关键帧：其中有关键帧会落在“%2”已有的关键帧上或超出时间轴末端。</translation>
    </message>
    <message numerus="yes">
        <source>Paste %n keyframe(s) at %1 s</source>
        <translation>
            <numerusform>在 %1 s 处粘贴 %n 个关键帧</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Scale %n keyframe(s) in time by %1</source>
        <translation>
            <numerusform>将 %n 个关键帧的时间缩放为 %1 倍</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Constant speed %1 km/h for %n keyframe(s)</source>
        <translation>
            <numerusform>%n 个关键帧匀速 %1 km/h</numerusform>
        </translation>
    </message>
    <message>
        <source>Constant Speed</source>
        <translation>匀速</translation>
    </message>
</context>
<context>
    <name>quilo::CRoamSchemeManagerPage</name>
    <message>
        <source>漫游方案</source>
        <translation>漫游方案</translation>
    </message>
</context>
<context>
    <name>quilo::CRoamSchemeToolsWidget</name>
    <message>
        <source>添加方案</source>
        <translation>添加方案</translation>
    </message>
    <message>
        <source>删除方案</source>
        <translation>删除方案</translation>
    </message>
</context>
<context>
    <name>quilo::CSpeedStripLegend</name>
    <message>
        <source>Speed strip legend</source>
        <translation>速度条图例</translation>
    </message>
    <message>
        <source>Speed strip: the eye&apos;s speed between two keyframes, in km/h</source>
        <translation>速度条：两关键帧之间视点的速度（km/h）</translation>
    </message>
</context>
<context>
    <name>quilo::CTimeIndicatorWidget</name>
    <message>
        <source>当前时间</source>
        <translation>当前时间</translation>
    </message>
</context>
<context>
    <name>quilo::CTimelineWidget</name>
    <message>
        <source>时间标尺</source>
        <translation>时间标尺</translation>
    </message>
</context>
</TS>
