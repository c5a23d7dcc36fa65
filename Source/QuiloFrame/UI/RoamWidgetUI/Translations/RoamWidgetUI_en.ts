<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>quilo::CGanttChartWidget</name>
    <message>
        <source>关键帧甘特图</source>
        <translation>Keyframe Gantt chart</translation>
    </message>
</context>
<context>
    <name>quilo::CKeyframeToolsWidget</name>
    <message>
        <source>删除关键帧</source>
        <translation>Delete keyframe</translation>
    </message>
    <message>
        <source>添加关键帧</source>
        <translation>Add keyframe</translation>
    </message>
</context>
<context>
    <name>quilo::CKeyframeWidget</name>
    <message>
        <source>关键帧 %1 s</source>
        <translation>Keyframe %1 s</translation>
    </message>
</context>
<context>
    <name>quilo::CPlayerWidget</name>
    <message>
        <source>当前时间</source>
        <translation>Current time</translation>
    </message>
    <message>
        <source>跳转到时间（秒）</source>
        <translation>Go to time (seconds)</translation>
    </message>
    <message>
        <source>播放</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>缩放</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>The time must be from %1 to %2 s.</source>
        <translation>The time must be from %1 to %2 s.</translation>
    </message>
    <message>
        <source>The time takes at most %1 decimals.</source>
        <translation>The time takes at most %1 decimals.</translation>
    </message>
</context>
<context>
    <name>quilo::CRoamPanel</name>
    <message>
        <source>提示</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>关键帧创建失败，请选择动画重新创建。</source>
        <translation>The keyframe could not be created. Select a scheme and try again.</translation>
    </message>
    <message>
        <source>是否删除%1</source>
        <translation>Delete %1?</translation>
    </message>
    <message>
        <source>方案名不能为空!</source>
        <translation>The scheme name cannot be empty!</translation>
    </message>
    <message>
        <source>%1和已有的方案名字重复</source>
        <translation>%1 is already the name of another scheme</translation>
    </message>
    <message>
        <source>关键帧删除失败，请选择动画。</source>
        <translation>The keyframe could not be deleted. Select a scheme.</translation>
    </message>
    <message>
        <source>当前时间没有关键帧，未删除任何关键帧。</source>
        <translation>There is no keyframe at the current time; no keyframe was deleted.</translation>
    </message>
    <message>
        <source>Replace keyframe at %1 s</source>
        <translation>Replace keyframe at %1 s</translation>
    </message>
    <message>
        <source>Capture keyframe at %1 s</source>
        <translation>Capture keyframe at %1 s</translation>
    </message>
    <message>
        <source>Add scheme &quot;%1&quot;</source>
        <translation>Add scheme &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Rename scheme &quot;%1&quot; to &quot;%2&quot;</source>
        <translation>Rename scheme &quot;%1&quot; to &quot;%2&quot;</translation>
    </message>
    <message>
        <source>Retime &quot;%1&quot; to %2 km/h</source>
        <translation>Retime &quot;%1&quot; to %2 km/h</translation>
    </message>
    <message numerus="yes">
        <source>Add scheme &quot;%1&quot; with %n keyframe(s)</source>
        <translation>
            <numerusform>Add scheme &quot;%1&quot; with %n keyframe</numerusform>
            <numerusform>Add scheme &quot;%1&quot; with %n keyframes</numerusform>
        </translation>
    </message>
    <message>
        <source>Move keyframe %1 s → %2 s</source>
        <translation>Move keyframe %1 s → %2 s</translation>
    </message>
    <message>
        <source>Delete keyframe at %1 s</source>
        <translation>Delete keyframe at %1 s</translation>
    </message>
    <message>
        <source>Retime to a Driving Speed...</source>
        <translation>Retime to a Driving Speed...</translation>
    </message>
    <message>
        <source>Retime &quot;%1&quot;</source>
        <translation>Retime &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Driving speed (km/h):</source>
        <translation>Driving speed (km/h):</translation>
    </message>
    <message>
        <source>Delete scheme &quot;%1&quot;</source>
        <translation>Delete scheme &quot;%1&quot;</translation>
    </message>
    <message>
        <source>视点漫游面板</source>
        <translation>Viewpoint Roaming Panel</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Time in seconds: Enter moves the current time there</source>
        <translation>Time in seconds: Enter moves the current time there</translation>
    </message>
    <message>
        <source>Capture a keyframe of the current scheme at the current time</source>
        <translation>Capture a keyframe of the current scheme at the current time</translation>
    </message>
    <message>
        <source>Delete the current scheme&apos;s keyframe at the current time</source>
        <translation>Delete the current scheme&apos;s keyframe at the current time</translation>
    </message>
    <message>
        <source>Add a roam scheme</source>
        <translation>Add a roam scheme</translation>
    </message>
    <message>
        <source>Delete the current roam scheme</source>
        <translation>Delete the current roam scheme</translation>
    </message>
    <message>
        <source>Zoom the timeline (Ctrl+wheel over the timeline)</source>
        <translation>Zoom the timeline (Ctrl+wheel over the timeline)</translation>
    </message>
    <message>
        <source>%1 m · %2 s · %3 km/h</source>
        <translation>%1 m · %2 s · %3 km/h</translation>
    </message>
    <message numerus="yes">
        <source>Move %n keyframe(s) by %1 s</source>
        <translation>
            <numerusform>Move %n keyframe by %1 s</numerusform>
            <numerusform>Move %n keyframes by %1 s</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Delete %n keyframe(s)</source>
        <translation>
            <numerusform>Delete %n keyframe</numerusform>
            <numerusform>Delete %n keyframes</numerusform>
        </translation>
    </message>
    <message>
        <source>Copy Keyframes</source>
        <translation>Copy Keyframes</translation>
    </message>
    <message>
        <source>Paste Keyframes</source>
        <translation>Paste Keyframes</translation>
    </message>
    <message>
        <source>Constant speed…</source>
        <translation>Constant speed…</translation>
    </message>
    <message>
        <source>Select a scheme to paste the keyframes into.</source>
        <translation>Select a scheme to paste the keyframes into.</translation>
    </message>
    <message>
        <source>The keyframes cannot be pasted at %1 s: one of them would land on a keyframe of &quot;%2&quot; or past the end of the timeline.</source>
        <translation>The keyframes cannot be pasted at %1 s: one of them would land on a keyframe of &quot;%2&quot; or past the end of the timeline.</translation>
    </message>
    <message numerus="yes">
        <source>Paste %n keyframe(s) at %1 s</source>
        <translation>
            <numerusform>Paste %n keyframe at %1 s</numerusform>
            <numerusform>Paste %n keyframes at %1 s</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Scale %n keyframe(s) in time by %1</source>
        <translation>
            <numerusform>Scale %n keyframe in time by %1</numerusform>
            <numerusform>Scale %n keyframes in time by %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Constant speed %1 km/h for %n keyframe(s)</source>
        <translation>
            <numerusform>Constant speed %1 km/h for %n keyframe</numerusform>
            <numerusform>Constant speed %1 km/h for %n keyframes</numerusform>
        </translation>
    </message>
    <message>
        <source>Constant Speed</source>
        <translation>Constant Speed</translation>
    </message>
</context>
<context>
    <name>quilo::CRoamSchemeManagerPage</name>
    <message>
        <source>漫游方案</source>
        <translation>Roam schemes</translation>
    </message>
</context>
<context>
    <name>quilo::CRoamSchemeToolsWidget</name>
    <message>
        <source>添加方案</source>
        <translation>Add scheme</translation>
    </message>
    <message>
        <source>删除方案</source>
        <translation>Delete scheme</translation>
    </message>
</context>
<context>
    <name>quilo::CSpeedStripLegend</name>
    <message>
        <source>Speed strip legend</source>
        <translation>Speed strip legend</translation>
    </message>
    <message>
        <source>Speed strip: the eye&apos;s speed between two keyframes, in km/h</source>
        <translation>Speed strip: the eye&apos;s speed between two keyframes, in km/h</translation>
    </message>
</context>
<context>
    <name>quilo::CTimeIndicatorWidget</name>
    <message>
        <source>当前时间</source>
        <translation>Current time</translation>
    </message>
</context>
<context>
    <name>quilo::CTimelineWidget</name>
    <message>
        <source>时间标尺</source>
        <translation>Time ruler</translation>
    </message>
</context>
</TS>
