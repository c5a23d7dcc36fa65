<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>DriveThrough</name>
    <message>
        <source>The road &quot;%1&quot; has fewer than two centreline points.</source>
        <translation>道路&quot;%1&quot;的中线点少于两个。</translation>
    </message>
    <message>
        <source>The keyframe spacing must be more than 0 m.</source>
        <translation>关键帧间距必须大于 0 m。</translation>
    </message>
    <message>
        <source>The start and end chainages must be numbers.</source>
        <translation>起点和终点桩号必须是数值。</translation>
    </message>
    <message>
        <source>The start chainage %1 is not before the end chainage %2.</source>
        <translation>起点桩号 %1 不在终点桩号 %2 之前。</translation>
    </message>
    <message>
        <source>The range %1 to %2 lies off the road &quot;%3&quot;, which runs from %4 to %5.</source>
        <translation>范围 %1 至 %2 超出道路&quot;%3&quot;，该道路从 %4 到 %5。</translation>
    </message>
    <message>
        <source>The lateral offset of %1 m reaches past the centre of the curve of radius %2 m at %3.</source>
        <translation>%1 m 的横向偏移越过了 %3 处半径 %2 m 的曲线圆心。</translation>
    </message>
    <message>
        <source>The drive would need more than %1 keyframes; choose a shorter range or a larger chord tolerance.</source>
        <translation>该行车漫游需要超过 %1 个关键帧；请选择更短的范围或更大的弦高容差。</translation>
    </message>
    <message>
        <source>The speed must be from %1 to %2 km/h.</source>
        <translation>速度必须在 %1 到 %2 km/h 之间。</translation>
    </message>
    <message>
        <source>The eye height must be from %1 to %2 m above the road.</source>
        <translation>视点高度必须在路面以上 %1 到 %2 m 之间。</translation>
    </message>
    <message>
        <source>The chord tolerance must be from %1 to %2 m.</source>
        <translation>弦高容差必须在 %1 到 %2 m 之间。</translation>
    </message>
    <message>
        <source>The target distance must be from %1 to %2 m.</source>
        <translation>目标距离必须在 %1 到 %2 m 之间。</translation>
    </message>
    <message>
        <source>The target height must be from %1 to %2 m above the road.</source>
        <translation>目标高度必须在路面以上 %1 到 %2 m 之间。</translation>
    </message>
    <message>
        <source>The lateral offset must be from %1 to %2 m: within the road &quot;%3&quot; and %4 m beside it.</source>
        <translation>横向偏移必须在 %1 到 %2 m 之间：在道路“%3”之内及其两侧 %4 m 以内。</translation>
    </message>
    <message>
        <source>The drive would last longer than the %1 s the roam panel reaches; choose a higher speed or a shorter range.</source>
        <translation>该行驶将超过漫游面板所及的 %1 s；请选择更高的速度或更短的范围。</translation>
    </message>
    <message>
        <source>The road &quot;%1&quot; is steeper than %2 % between %3 and %4.</source>
        <translation>道路“%1”在 %3 与 %4 之间的坡度超过 %2 %。</translation>
    </message>
</context>
<context>
    <name>FrameExport</name>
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
    <message>
        <source>Cannot remove %1: %2</source>
        <translation>无法删除 %1：%2</translation>
    </message>
    <message>
        <source>No video: the ffmpeg program is not installed (Debian package ffmpeg). PNG frames can still be exported.</source>
        <translation>无法生成视频：未安装 ffmpeg 程序（Debian 软件包 ffmpeg）。仍可导出 PNG 帧。</translation>
    </message>
    <message>
        <source>it ended with code %1</source>
        <translation>它以代码 %1 结束</translation>
    </message>
    <message>
        <source>Choose frames, a video or both</source>
        <translation>请选择帧、视频或两者</translation>
    </message>
    <message>
        <source>The video is %1×%2: H.264 takes even sides, so a black edge pads the %3×%4 frames.</source>
        <translation>视频为 %1×%2：H.264 需要偶数边长，因此 %3×%4 的帧以黑边补齐。</translation>
    </message>
    <message>
        <source>Frames must be %1 to %2 pixels a side at %3 to %4 frames per second</source>
        <translation>帧的每边必须为 %1 到 %2 像素，帧率为每秒 %3 到 %4 帧</translation>
    </message>
    <message>
        <source>the frame could not be encoded</source>
        <translation>无法编码该帧</translation>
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
        <source>The roam panel could not be shown</source>
        <translation>无法显示漫游面板</translation>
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
        <source>%1 s</source>
        <translation>%1 秒</translation>
    </message>
    <message numerus="yes">
        <source>%n keyframe(s) beyond 86,399.99 s, out of the editor&apos;s reach</source>
        <translation>
            <numerusform>%n 个关键帧超出 86,399.99 秒，编辑器无法到达</numerusform>
        </translation>
    </message>
    <message>
        <source>&amp;Roam</source>
        <translation>漫游(&amp;R)</translation>
    </message>
    <message>
        <source>there is no road project: %1 is missing</source>
        <translation>没有道路项目：%1 不存在</translation>
    </message>
    <message>
        <source>The road project could not be read.</source>
        <translation>无法读取道路项目。</translation>
    </message>
    <message>
        <source>&amp;Speed Strip</source>
        <translation>速度条(&amp;S)</translation>
    </message>
    <message>
        <source>Left Drag &amp;Looks Around</source>
        <translation>左键拖动环视(&amp;L)</translation>
    </message>
    <message>
        <source>La&amp;rge Plan View</source>
        <translation>大平面图(&amp;R)</translation>
    </message>
    <message>
        <source>Keyframe Inspector</source>
        <translation>关键帧检查器</translation>
    </message>
    <message>
        <source>No keyframe at the current time: click a keyframe&apos;s marker to see and type its values.</source>
        <translation>当前时间没有关键帧：单击关键帧标记即可查看并输入其数值。</translation>
    </message>
    <message>
        <source>Road missing</source>
        <translation>道路缺失</translation>
    </message>
    <message>
        <source>Attach &amp;Road Project…</source>
        <translation>关联道路项目(&amp;R)…</translation>
    </message>
    <message>
        <source>Road projects (*.json *.xml);;LandXML (*.xml);;All files (*)</source>
        <translation>道路项目 (*.json *.xml);;LandXML (*.xml);;所有文件 (*)</translation>
    </message>
    <message>
        <source>Road project %1 attached</source>
        <translation>已关联道路项目 %1</translation>
    </message>
    <message>
        <source>Attach Road Project</source>
        <translation>关联道路项目</translation>
    </message>
    <message>
        <source>&amp;Terrain Surface</source>
        <translation>地形表面(&amp;T)</translation>
    </message>
    <message>
        <source>Level Ground</source>
        <translation>平地</translation>
    </message>
    <message numerus="yes">
        <source>(%n warning(s)</source>
        <translation>
            <numerusform>（%n 条警告</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n element(s) skipped)</source>
        <translation>
            <numerusform>跳过 %n 个元素）</numerusform>
        </translation>
    </message>
    <message>
        <source>Captions</source>
        <translation>字幕</translation>
    </message>
    <message numerus="yes">
        <source>(and %n more)</source>
        <translation>
            <numerusform>（另有 %n 条）</numerusform>
        </translation>
    </message>
    <message>
        <source>The recovery copy %1 could not be written: %2</source>
        <translation>无法写入恢复副本 %1：%2</translation>
    </message>
    <message>
        <source>The saved window layout did not check out: the default layout is used.</source>
        <translation>保存的窗口布局校验未通过：已改用默认布局。</translation>
    </message>
    <message>
        <source>Unsaved changes to an untitled document were kept when RoamHost last ended.</source>
        <translation>RoamHost 上次结束时保留了一个未命名文档的未保存更改。</translation>
    </message>
    <message>
        <source>Unsaved changes to %1 were kept when RoamHost last ended.</source>
        <translation>RoamHost 上次结束时保留了 %1 的未保存更改。</translation>
    </message>
    <message>
        <source>The recovery copy was written %1.</source>
        <translation>恢复副本写于 %1。</translation>
    </message>
    <message>
        <source>The file was last saved %1.</source>
        <translation>该文件最后保存于 %1。</translation>
    </message>
    <message>
        <source>The file is missing.</source>
        <translation>该文件不存在。</translation>
    </message>
    <message>
        <source>Recover loads the changes unsaved; Discard deletes the copy; Later keeps it for the next start.</source>
        <translation>“恢复”载入这些更改（尚未保存）；“丢弃”删除副本；“稍后”将其留到下次启动。</translation>
    </message>
    <message>
        <source>Recover</source>
        <translation>恢复</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>丢弃</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>稍后</translation>
    </message>
    <message>
        <source>The recovery copy %1 could not be read: %2</source>
        <translation>无法读取恢复副本 %1：%2</translation>
    </message>
    <message>
        <source>Recovered the unsaved changes written %1: save to keep them.</source>
        <translation>已恢复写于 %1 的未保存更改：保存后才会保留。</translation>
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
    <message>
        <source>%1 is missing; new schemes are saved there</source>
        <translation>%1 不存在；新方案将保存到该处</translation>
    </message>
</context>
<context>
    <name>RendererChoice</name>
    <message>
        <source>no OpenGL context can be made</source>
        <translation>无法创建 OpenGL 上下文</translation>
    </message>
    <message>
        <source>the OpenGL context cannot be made current</source>
        <translation>无法启用 OpenGL 上下文</translation>
    </message>
    <message>
        <source>%1 %2.%3 is older than %2.%4</source>
        <translation>%1 %2.%3 低于 %2.%4</translation>
    </message>
    <message>
        <source>No OpenGL: the 3D view is painted in software</source>
        <translation>无 OpenGL：三维视图以软件绘制</translation>
    </message>
</context>
<context>
    <name>SightProfile</name>
    <message>
        <source>The scheme &quot;%1&quot; does not follow a road: %2</source>
        <translation>方案“%1”没有沿道路行驶：%2</translation>
    </message>
    <message>
        <source>there is no road project.</source>
        <translation>没有道路项目。</translation>
    </message>
    <message>
        <source>it has fewer than two keyframes.</source>
        <translation>它的关键帧少于两个。</translation>
    </message>
    <message>
        <source>the road &quot;%1&quot; has no length.</source>
        <translation>道路“%1”没有长度。</translation>
    </message>
    <message>
        <source>at %1 s its eye is %2 m from the road &quot;%3&quot;, outside its width of %4 m.</source>
        <translation>在 %1 s 时视点距道路“%3” %2 m，超出其 %4 m 的宽度。</translation>
    </message>
    <message>
        <source>it does not move along the road &quot;%1&quot;.</source>
        <translation>它没有沿道路“%1”移动。</translation>
    </message>
    <message>
        <source>it drives more than %1 km.</source>
        <translation>它行驶超过 %1 km。</translation>
    </message>
    <message>
        <source>There is no scheme named &quot;%1&quot;.</source>
        <translation>没有名为“%1”的方案。</translation>
    </message>
    <message>
        <source>Cannot write %1: %2</source>
        <translation>无法写入 %1：%2</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>它不是普通文件</translation>
    </message>
</context>
<context>
    <name>Storyboard</name>
    <message>
        <source>it is not an object</source>
        <translation>它不是对象</translation>
    </message>
    <message>
        <source>it is neither a scheme nor a title card</source>
        <translation>它既不是方案也不是标题卡</translation>
    </message>
    <message>
        <source>the fade is not %1 to %2 s</source>
        <translation>淡变时长不在 %1 到 %2 秒之间</translation>
    </message>
    <message>
        <source>the title card&apos;s text is not a text</source>
        <translation>标题卡的文字不是文本</translation>
    </message>
    <message>
        <source>the title card&apos;s duration is not %1 to %2 s</source>
        <translation>标题卡的时长不在 %1 到 %2 秒之间</translation>
    </message>
    <message>
        <source>the scheme is not a name</source>
        <translation>方案不是名称</translation>
    </message>
    <message>
        <source>there is no scheme named &quot;%1&quot;</source>
        <translation>没有名为“%1”的方案</translation>
    </message>
    <message>
        <source>in and out are not a range of seconds from 0 to %1</source>
        <translation>入点和出点不是 0 到 %1 秒之间的范围</translation>
    </message>
    <message>
        <source>the storyboard holds no list of shots</source>
        <translation>故事板中没有镜头列表</translation>
    </message>
    <message>
        <source>shot %1: %2</source>
        <translation>镜头 %1：%2</translation>
    </message>
</context>
<context>
    <name>drive::DriveThroughActions</name>
    <message>
        <source>Generate &amp;Drive-Through…</source>
        <translation>生成行车漫游(&amp;D)…</translation>
    </message>
    <message>
        <source>&amp;Go to Chainage…</source>
        <translation>转到桩号(&amp;G)…</translation>
    </message>
    <message>
        <source>%1 %2 %3 km/h</source>
        <translation>%1 %2 %3 km/h</translation>
    </message>
    <message>
        <source>reverse</source>
        <translation>反向</translation>
    </message>
    <message>
        <source>forward</source>
        <translation>正向</translation>
    </message>
    <message>
        <source>There is no such road in the road project.</source>
        <translation>道路项目中没有这条道路。</translation>
    </message>
    <message>
        <source>There is no scheme store to add the drive to.</source>
        <translation>没有可添加行车漫游的方案存储。</translation>
    </message>
    <message>
        <source>The roam panel did not take the drive: it is not shown or a fly-through is playing.</source>
        <translation>漫游面板未接受该行车漫游：面板未显示或正在播放漫游。</translation>
    </message>
    <message>
        <source>There is no current scheme.</source>
        <translation>没有当前方案。</translation>
    </message>
    <message>
        <source>The scheme &quot;%1&quot; has no keyframes.</source>
        <translation>方案&quot;%1&quot;没有关键帧。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a chainage; type it as K1+234.5 or in metres.</source>
        <translation>&quot;%1&quot;不是桩号；请输入 K1+234.5 形式或以米为单位的数值。</translation>
    </message>
    <message>
        <source>There is no road in the road project.</source>
        <translation>道路项目中没有道路。</translation>
    </message>
    <message>
        <source>%1 is off the road &quot;%2&quot;, which runs from %3 to %4.</source>
        <translation>%1 超出道路&quot;%2&quot;，该道路从 %3 到 %4。</translation>
    </message>
    <message>
        <source>The roam panel did not take the time.</source>
        <translation>漫游面板未接受该时间。</translation>
    </message>
    <message>
        <source>Go to Chainage</source>
        <translation>转到桩号</translation>
    </message>
    <message>
        <source> (%1 mph)</source>
        <translation>（%1 英里/小时）</translation>
    </message>
    <message>
        <source>Chainage (K1+234.5, 12+34.56 or metres):</source>
        <translation>桩号（K1+234.5、12+34.56 或米）：</translation>
    </message>
    <message>
        <source>%1  %2  offset %3  height %4</source>
        <translation>%1  %2  偏距 %3  高度 %4</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is a one-way road: this reverse drive runs against its traffic.</source>
        <translation>“%1”是单向道路：此反向行驶逆着其交通方向。</translation>
    </message>
</context>
<context>
    <name>drive::DriveThroughDialog</name>
    <message>
        <source>Generate Drive-Through</source>
        <translation>生成行车漫游</translation>
    </message>
    <message>
        <source> m</source>
        <translation> m</translation>
    </message>
    <message>
        <source>Forward (chainage rising)</source>
        <translation>正向（桩号递增）</translation>
    </message>
    <message>
        <source>Reverse (chainage falling)</source>
        <translation>反向（桩号递减）</translation>
    </message>
    <message>
        <source>Left of the direction of travel; negative is right.</source>
        <translation>行进方向的左侧；负值为右侧。</translation>
    </message>
    <message>
        <source> km/h</source>
        <translation> km/h</translation>
    </message>
    <message>
        <source>Road:</source>
        <translation>道路：</translation>
    </message>
    <message>
        <source>Direction:</source>
        <translation>方向：</translation>
    </message>
    <message>
        <source>From chainage:</source>
        <translation>起点桩号：</translation>
    </message>
    <message>
        <source>To chainage:</source>
        <translation>终点桩号：</translation>
    </message>
    <message>
        <source>Eye height above the road:</source>
        <translation>视点高于路面：</translation>
    </message>
    <message>
        <source>Lateral offset:</source>
        <translation>横向偏移：</translation>
    </message>
    <message>
        <source>Target distance ahead:</source>
        <translation>前方目标距离：</translation>
    </message>
    <message>
        <source>Target height above the road:</source>
        <translation>目标高于路面：</translation>
    </message>
    <message>
        <source>Speed:</source>
        <translation>速度：</translation>
    </message>
    <message>
        <source>Chord tolerance:</source>
        <translation>弦高容差：</translation>
    </message>
    <message>
        <source>%1 mph</source>
        <translation>%1 英里/小时</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Language of the window: en or zh (default: the system&apos;s).</source>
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
        <source>Render the scheme&apos;s fly-through into numbered PNG frames (and an MP4 when ffmpeg is installed) in the folder, then exit.</source>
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
    <message>
        <source>Add a drive-through along the road named, save the schemes and exit.</source>
        <translation>沿指定道路添加行车漫游，保存方案后退出。</translation>
    </message>
    <message>
        <source>Drive against the chainage.</source>
        <translation>逆桩号方向行驶。</translation>
    </message>
    <message>
        <source>Start chainage (the road&apos;s start).</source>
        <translation>起点桩号（道路起点）。</translation>
    </message>
    <message>
        <source>End chainage (the road&apos;s end).</source>
        <translation>终点桩号（道路终点）。</translation>
    </message>
    <message>
        <source>Eye height above the road, m (1.2).</source>
        <translation>视点高于路面的高度，m（1.2）。</translation>
    </message>
    <message>
        <source>Lateral offset left of the direction of travel, m (the first lane).</source>
        <translation>行进方向左侧的横向偏移，m（第一车道）。</translation>
    </message>
    <message>
        <source>Target distance ahead, m (100).</source>
        <translation>前方目标距离，m（100）。</translation>
    </message>
    <message>
        <source>Target height above the road, m (the eye height).</source>
        <translation>目标高于路面的高度，m（视点高度）。</translation>
    </message>
    <message>
        <source>Speed, km/h (the design speed, else 60).</source>
        <translation>速度，km/h（设计速度，否则 60）。</translation>
    </message>
    <message>
        <source>Chord tolerance, m (0.05).</source>
        <translation>弦高容差，m（0.05）。</translation>
    </message>
    <message>
        <source>Where an export starts (seconds, 0).</source>
        <translation>导出的起点（秒，默认 0）。</translation>
    </message>
    <message>
        <source>Where an export ends (seconds, the last keyframe).</source>
        <translation>导出的终点（秒，默认最后一个关键帧）。</translation>
    </message>
    <message>
        <source>Remove the frames of an earlier export from the folder first.</source>
        <translation>先从文件夹中删除之前导出的帧。</translation>
    </message>
    <message>
        <source>Attach a road project (JSON or LandXML) to the schemes; it is recorded in the scheme file when that is saved.</source>
        <translation>为方案关联道路项目（JSON 或 LandXML）；保存方案文件时记录在其中。</translation>
    </message>
    <message>
        <source>Print what the --road file holds as one JSON document, then exit.</source>
        <translation>以一个 JSON 文档输出 --road 文件的内容，然后退出。</translation>
    </message>
    <message>
        <source>Draw the 3D view with OpenGL or with the software painter (default: OpenGL where it is available).</source>
        <translation>用 OpenGL 或软件绘制三维视图（默认：有 OpenGL 时用 OpenGL）。</translation>
    </message>
    <message>
        <source>Write the scheme&apos;s sight distance at every metre as CSV, then exit.</source>
        <translation>将方案每米的视距写为 CSV，然后退出。</translation>
    </message>
    <message>
        <source>The sight distance standard of a report (default: the settings&apos;).</source>
        <translation>报告采用的视距标准（默认：设置中的）。</translation>
    </message>
    <message>
        <source>Render the scheme file&apos;s storyboard into numbered PNG frames (and an MP4 when ffmpeg is installed) in the folder, then exit.</source>
        <translation>将方案文件的故事板渲染为文件夹中编号的 PNG 帧（安装了 ffmpeg 时另有 MP4），然后退出。</translation>
    </message>
    <message>
        <source>What an export writes: png, mp4 or both (both).</source>
        <translation>导出写入的内容：png、mp4 或 both（默认 both）。</translation>
    </message>
</context>
<context>
    <name>roamhost::Autosave</name>
    <message>
        <source>No scheme store is installed</source>
        <translation>未安装方案存储</translation>
    </message>
    <message>
        <source>the recovery would be the file itself</source>
        <translation>恢复副本将与该文件本身相同</translation>
    </message>
    <message>
        <source>its folder cannot be made</source>
        <translation>无法创建其所在文件夹</translation>
    </message>
    <message>
        <source>the store wrote no document</source>
        <translation>存储未写出文档</translation>
    </message>
</context>
<context>
    <name>roamhost::CaptionEditor</name>
    <message>
        <source>New caption</source>
        <translation>新字幕</translation>
    </message>
    <message>
        <source>Add Caption at &amp;Current Time</source>
        <translation>在当前时间添加字幕(&amp;C)</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>开始</translation>
    </message>
    <message>
        <source>End</source>
        <translation>结束</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>文字</translation>
    </message>
    <message>
        <source>Position</source>
        <translation>位置</translation>
    </message>
    <message>
        <source>Fade</source>
        <translation>淡入淡出</translation>
    </message>
    <message>
        <source>Text:</source>
        <translation>文字：</translation>
    </message>
    <message>
        <source> s</source>
        <translation> 秒</translation>
    </message>
    <message>
        <source>to</source>
        <translation>至</translation>
    </message>
    <message>
        <source>From:</source>
        <translation>从：</translation>
    </message>
    <message>
        <source>Fade in/out:</source>
        <translation>淡入/淡出：</translation>
    </message>
    <message>
        <source>Position:</source>
        <translation>位置：</translation>
    </message>
    <message>
        <source>&amp;Add</source>
        <translation>添加(&amp;A)</translation>
    </message>
    <message>
        <source>&amp;Remove</source>
        <translation>删除(&amp;R)</translation>
    </message>
    <message>
        <source>The end must be after the start.</source>
        <translation>结束时间必须晚于开始时间。</translation>
    </message>
</context>
<context>
    <name>roamhost::Captions</name>
    <message>
        <source>Bottom centre</source>
        <translation>底部居中</translation>
    </message>
    <message>
        <source>Lower third</source>
        <translation>下三分之一</translation>
    </message>
    <message>
        <source>Top centre</source>
        <translation>顶部居中</translation>
    </message>
    <message>
        <source>it is not an object</source>
        <translation>它不是对象</translation>
    </message>
    <message>
        <source>its text is not a string</source>
        <translation>其文字不是字符串</translation>
    </message>
    <message>
        <source>its start and end must be seconds from 0 to %1</source>
        <translation>其开始和结束必须是 0 到 %1 之间的秒数</translation>
    </message>
    <message>
        <source>it ends before it starts</source>
        <translation>其结束早于开始</translation>
    </message>
    <message>
        <source>its position is not &quot;bottom&quot;, &quot;lowerThird&quot; or &quot;top&quot;</source>
        <translation>其位置不是 &quot;bottom&quot;、&quot;lowerThird&quot; 或 &quot;top&quot;</translation>
    </message>
    <message>
        <source>its fade is not a number of seconds</source>
        <translation>其淡入淡出不是秒数</translation>
    </message>
    <message>
        <source>Captions skipped: &quot;captions&quot; is not an object</source>
        <translation>已跳过字幕：&quot;captions&quot; 不是对象</translation>
    </message>
    <message>
        <source>Captions of &quot;%1&quot; skipped: they are not a list</source>
        <translation>已跳过“%1”的字幕：它们不是列表</translation>
    </message>
    <message>
        <source>Caption %1 of &quot;%2&quot; skipped: %3</source>
        <translation>已跳过“%2”的第 %1 条字幕：%3</translation>
    </message>
</context>
<context>
    <name>roamhost::ConstantSpeedAction</name>
    <message>
        <source>Constant speed…</source>
        <translation>匀速…</translation>
    </message>
    <message>
        <source>Fly the segments between the selected keyframes at one speed; later keyframes shift with them</source>
        <translation>以同一速度飞过所选关键帧之间的各段；其后的关键帧随之平移</translation>
    </message>
    <message>
        <source>Constant speed: select two neighbouring keyframes of a scheme first (keyframe editing on, not playing).</source>
        <translation>匀速：请先选择同一方案中相邻的两个关键帧（需开启关键帧编辑且未在播放）。</translation>
    </message>
    <message>
        <source>Constant Speed</source>
        <translation>匀速</translation>
    </message>
    <message>
        <source>Driving speed (km/h):</source>
        <translation>行车速度（km/h）：</translation>
    </message>
</context>
<context>
    <name>roamhost::DecimalSpinBox</name>
    <message>
        <source>Must be from %1 to %2.</source>
        <translation>须在 %1 到 %2 之间。</translation>
    </message>
</context>
<context>
    <name>roamhost::ExportActions</name>
    <message>
        <source>&amp;Export Fly-Through…</source>
        <translation>导出漫游(&amp;E)…</translation>
    </message>
    <message>
        <source>about %1 left</source>
        <translation>约剩 %1</translation>
    </message>
    <message numerus="yes">
        <source>%1 already holds %n frame(s) of an earlier export.</source>
        <translation>
            <numerusform>%1 中已有之前导出的 %n 帧。</numerusform>
        </translation>
    </message>
    <message>
        <source>Remove them first, so that the folder holds only this export&apos;s frames?</source>
        <translation>先删除它们，使文件夹中只有本次导出的帧？</translation>
    </message>
    <message>
        <source>Remove Them</source>
        <translation>删除它们</translation>
    </message>
    <message>
        <source>The current scheme has no keyframes to export.</source>
        <translation>当前方案没有可导出的关键帧。</translation>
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
        <source>Finishing the video…</source>
        <translation>正在完成视频…</translation>
    </message>
    <message numerus="yes">
        <source>Export cancelled after %n frame(s)</source>
        <translation>
            <numerusform>导出在 %n 帧后取消</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Exported %n frame(s) and %1</source>
        <translation>
            <numerusform>已导出 %n 帧和 %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Exported %n frame(s) to %1</source>
        <translation>
            <numerusform>已导出 %n 帧到 %1</numerusform>
        </translation>
    </message>
    <message>
        <source>The current scheme has no keyframes to export</source>
        <translation>当前方案没有可导出的关键帧</translation>
    </message>
    <message>
        <source>Frame %1 of %2</source>
        <translation>第 %1 帧，共 %2 帧</translation>
    </message>
    <message>
        <source>Show &amp;Export Frame</source>
        <translation>显示导出画框(&amp;E)</translation>
    </message>
    <message>
        <source>Show Scheme &amp;Title</source>
        <translation>显示方案标题(&amp;T)</translation>
    </message>
    <message>
        <source>Show &amp;North Arrow</source>
        <translation>显示指北针(&amp;N)</translation>
    </message>
    <message>
        <source>Show &amp;Captions</source>
        <translation>显示字幕(&amp;C)</translation>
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
        <source>Export Folder</source>
        <translation>导出文件夹</translation>
    </message>
    <message>
        <source>720p (1280 × 720)</source>
        <translation>720p（1280 × 720）</translation>
    </message>
    <message>
        <source>1080p (1920 × 1080)</source>
        <translation>1080p（1920 × 1080）</translation>
    </message>
    <message>
        <source>4K (3840 × 2160)</source>
        <translation>4K（3840 × 2160）</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>自定义</translation>
    </message>
    <message>
        <source>Draft (small file)</source>
        <translation>草稿（文件小）</translation>
    </message>
    <message>
        <source>Good</source>
        <translation>良好</translation>
    </message>
    <message>
        <source>High</source>
        <translation>高</translation>
    </message>
    <message>
        <source>Best (large file)</source>
        <translation>最佳（文件大）</translation>
    </message>
    <message>
        <source>Size:</source>
        <translation>尺寸：</translation>
    </message>
    <message>
        <source> s</source>
        <translation> 秒</translation>
    </message>
    <message>
        <source>From:</source>
        <translation>从：</translation>
    </message>
    <message>
        <source>To:</source>
        <translation>到：</translation>
    </message>
    <message>
        <source>Numbered PNG frames</source>
        <translation>编号的 PNG 帧</translation>
    </message>
    <message>
        <source>H.264 video (%1)</source>
        <translation>H.264 视频（%1）</translation>
    </message>
    <message>
        <source>Write:</source>
        <translation>写出：</translation>
    </message>
    <message>
        <source>Video quality:</source>
        <translation>视频质量：</translation>
    </message>
    <message>
        <source>Scheme title</source>
        <translation>方案标题</translation>
    </message>
    <message>
        <source>Chainage box</source>
        <translation>里程框</translation>
    </message>
    <message>
        <source>North arrow</source>
        <translation>指北针</translation>
    </message>
    <message>
        <source>Burn in:</source>
        <translation>叠加：</translation>
    </message>
    <message>
        <source>Captions</source>
        <translation>字幕</translation>
    </message>
</context>
<context>
    <name>roamhost::FileActions</name>
    <message>
        <source>Roam schemes (*.json);;All files (*)</source>
        <translation>漫游方案 (*.json);;所有文件 (*)</translation>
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
        <source>The schemes could not be saved to %1.</source>
        <translation>无法将方案保存到 %1。</translation>
    </message>
    <message>
        <source>Save them elsewhere?</source>
        <translation>保存到别处吗？</translation>
    </message>
    <message>
        <source>Save Schemes As</source>
        <translation>方案另存为</translation>
    </message>
    <message>
        <source>The schemes in %1 have changes that are not saved.</source>
        <translation>%1 中的方案有未保存的更改。</translation>
    </message>
    <message>
        <source>Save them first?</source>
        <translation>先保存吗？</translation>
    </message>
</context>
<context>
    <name>roamhost::KeyframeInspector</name>
    <message>
        <source>Time (s)</source>
        <translation>时间（秒）</translation>
    </message>
    <message>
        <source>Eye x (m)</source>
        <translation>视点 x（米）</translation>
    </message>
    <message>
        <source>eye x</source>
        <translation>视点 x</translation>
    </message>
    <message>
        <source>Eye y (m)</source>
        <translation>视点 y（米）</translation>
    </message>
    <message>
        <source>eye y</source>
        <translation>视点 y</translation>
    </message>
    <message>
        <source>Eye z (m)</source>
        <translation>视点 z（米）</translation>
    </message>
    <message>
        <source>eye z</source>
        <translation>视点 z</translation>
    </message>
    <message>
        <source>Target x (m)</source>
        <translation>目标点 x（米）</translation>
    </message>
    <message>
        <source>target x</source>
        <translation>目标点 x</translation>
    </message>
    <message>
        <source>Target y (m)</source>
        <translation>目标点 y（米）</translation>
    </message>
    <message>
        <source>target y</source>
        <translation>目标点 y</translation>
    </message>
    <message>
        <source>Target z (m)</source>
        <translation>目标点 z（米）</translation>
    </message>
    <message>
        <source>target z</source>
        <translation>目标点 z</translation>
    </message>
    <message>
        <source>Chainage (m)</source>
        <translation>里程（米）</translation>
    </message>
    <message>
        <source>chainage</source>
        <translation>里程</translation>
    </message>
    <message>
        <source>Offset (m)</source>
        <translation>偏距（米）</translation>
    </message>
    <message>
        <source>offset</source>
        <translation>偏距</translation>
    </message>
    <message>
        <source>Height above road (m)</source>
        <translation>距路面高度（米）</translation>
    </message>
    <message>
        <source>height above the road</source>
        <translation>距路面高度</translation>
    </message>
    <message>
        <source>Field of view (°)</source>
        <translation>视场角（°）</translation>
    </message>
    <message>
        <source>field of view</source>
        <translation>视场角</translation>
    </message>
    <message>
        <source>Ease in</source>
        <translation>缓入</translation>
    </message>
    <message>
        <source>ease in</source>
        <translation>缓入</translation>
    </message>
    <message>
        <source>Ease out</source>
        <translation>缓出</translation>
    </message>
    <message>
        <source>ease out</source>
        <translation>缓出</translation>
    </message>
    <message>
        <source>Smooth</source>
        <translation>平滑</translation>
    </message>
    <message>
        <source>Linear</source>
        <translation>线性</translation>
    </message>
    <message>
        <source>Hold</source>
        <translation>保持</translation>
    </message>
    <message>
        <source>No keyframe</source>
        <translation>无关键帧</translation>
    </message>
    <message>
        <source>Interpolation</source>
        <translation>插值</translation>
    </message>
    <message>
        <source>mixed</source>
        <translation>不一致</translation>
    </message>
    <message>
        <source>%1 at %2 s</source>
        <translation>%1，%2 秒</translation>
    </message>
    <message numerus="yes">
        <source>%n keyframe(s)</source>
        <translation>
            <numerusform>%n 个关键帧</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Set the interpolation of %n keyframe(s)</source>
        <translation>
            <numerusform>设置 %n 个关键帧的插值</numerusform>
        </translation>
    </message>
    <message>
        <source>Set the %1 of the keyframe at %2 s</source>
        <translation>设置 %2 秒关键帧的%1</translation>
    </message>
    <message numerus="yes">
        <source>Set the %1 of %n keyframe(s)</source>
        <translation>
            <numerusform>设置 %n 个关键帧的%1</numerusform>
        </translation>
    </message>
    <message>
        <source>The time must be from 0 to %1 s.</source>
        <translation>时间须在 0 到 %1 秒之间。</translation>
    </message>
</context>
<context>
    <name>roamhost::PlanEditing</name>
    <message>
        <source>Move the eye of the keyframe at %1 s</source>
        <translation>移动 %1 秒关键帧的视点</translation>
    </message>
    <message>
        <source>Move the target of the keyframe at %1 s</source>
        <translation>移动 %1 秒关键帧的目标点</translation>
    </message>
    <message>
        <source>Move the keyframe at %1 s in plan</source>
        <translation>在平面上移动 %1 秒关键帧</translation>
    </message>
    <message numerus="yes">
        <source>Move %n selected keyframe(s) in plan</source>
        <translation>
            <numerusform>在平面图中移动 %n 个所选关键帧</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>roamhost::RegularFile</name>
    <message>
        <source>a named pipe</source>
        <translation>命名管道</translation>
    </message>
    <message>
        <source>a character device</source>
        <translation>字符设备</translation>
    </message>
    <message>
        <source>a block device</source>
        <translation>块设备</translation>
    </message>
    <message>
        <source>a socket</source>
        <translation>套接字</translation>
    </message>
    <message>
        <source>a folder</source>
        <translation>文件夹</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>不是普通文件</translation>
    </message>
    <message>
        <source>a loop of symbolic links</source>
        <translation>符号链接循环</translation>
    </message>
    <message>
        <source>larger than %1 bytes</source>
        <translation>大于 %1 字节</translation>
    </message>
    <message>
        <source>its folder cannot be made</source>
        <translation>无法创建其所在文件夹</translation>
    </message>
</context>
<context>
    <name>roamhost::SchemeCaptions</name>
    <message>
        <source>Add caption</source>
        <translation>添加字幕</translation>
    </message>
    <message>
        <source>Remove caption</source>
        <translation>删除字幕</translation>
    </message>
    <message>
        <source>Edit caption</source>
        <translation>编辑字幕</translation>
    </message>
    <message>
        <source>Captions of &quot;%1&quot; skipped: the file holds no such scheme</source>
        <translation>已跳过“%1”的字幕：文件中没有此方案</translation>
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
    <message>
        <source>the file is missing</source>
        <translation>文件不存在</translation>
    </message>
    <message>
        <source>Cannot load roam schemes from &quot;%1&quot;: %2</source>
        <translation>无法从“%1”载入漫游方案：%2</translation>
    </message>
</context>
<context>
    <name>roamhost::SettingsFile</name>
    <message>
        <source>The settings file %1 was not read (%2): the defaults are used, and it is left as it is.</source>
        <translation>未读取设置文件 %1（%2）：已使用默认设置，该文件保持原样。</translation>
    </message>
</context>
<context>
    <name>roamhost::SpeedOverlay</name>
    <message>
        <source>%1 km/h</source>
        <translation>%1 km/h</translation>
    </message>
</context>
<context>
    <name>roamhost::StoryboardActions</name>
    <message numerus="yes">
        <source>Storyboard: %n shot(s) left out (%1)</source>
        <translation>
            <numerusform>故事板：略去了 %n 个镜头（%1）</numerusform>
        </translation>
    </message>
    <message>
        <source>Play &amp;Storyboard</source>
        <translation>播放故事板(&amp;S)</translation>
    </message>
    <message>
        <source>Export &amp;Storyboard…</source>
        <translation>导出故事板(&amp;S)…</translation>
    </message>
    <message>
        <source>Storyboard</source>
        <translation>故事板</translation>
    </message>
    <message>
        <source>The storyboard is empty</source>
        <translation>故事板是空的</translation>
    </message>
    <message>
        <source>Shot %1: there is no scheme named &quot;%2&quot;</source>
        <translation>镜头 %1：没有名为“%2”的方案</translation>
    </message>
    <message>
        <source>Shot %1: the scheme &quot;%2&quot; has no keyframes</source>
        <translation>镜头 %1：方案“%2”没有关键帧</translation>
    </message>
    <message>
        <source>The storyboard&apos;s shots have no length</source>
        <translation>故事板的镜头没有时长</translation>
    </message>
    <message>
        <source>Export Storyboard</source>
        <translation>导出故事板</translation>
    </message>
</context>
<context>
    <name>roamhost::StoryboardEditor</name>
    <message>
        <source>Title</source>
        <translation>标题</translation>
    </message>
    <message>
        <source>Add Shot</source>
        <translation>添加镜头</translation>
    </message>
    <message>
        <source>Add the scheme the view flies as a shot after the selected one</source>
        <translation>把视图正在漫游的方案作为镜头添加到所选镜头之后</translation>
    </message>
    <message>
        <source>Add Title Card</source>
        <translation>添加标题卡</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>移除</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>上移</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>下移</translation>
    </message>
    <message>
        <source> s</source>
        <translation> 秒</translation>
    </message>
    <message>
        <source>Scheme:</source>
        <translation>方案：</translation>
    </message>
    <message>
        <source>To the scheme&apos;s end</source>
        <translation>到方案结尾</translation>
    </message>
    <message>
        <source>From:</source>
        <translation>从：</translation>
    </message>
    <message>
        <source>To:</source>
        <translation>到：</translation>
    </message>
    <message>
        <source>Text:</source>
        <translation>文字：</translation>
    </message>
    <message>
        <source>Duration:</source>
        <translation>时长：</translation>
    </message>
    <message>
        <source>How long this shot blends into the next one</source>
        <translation>此镜头淡入下一个镜头所用的时间</translation>
    </message>
    <message>
        <source>Cross-fade:</source>
        <translation>交叉淡变：</translation>
    </message>
    <message>
        <source>(blank)</source>
        <translation>（空白）</translation>
    </message>
    <message>
        <source>%1. Title card &quot;%2&quot;, %3 s</source>
        <translation>%1. 标题卡“%2”，%3 秒</translation>
    </message>
    <message>
        <source>%1. %2, %3 to %4 s</source>
        <translation>%1. %2，%3 到 %4 秒</translation>
    </message>
    <message>
        <source>, fading %1 s into the next</source>
        <translation>，用 %1 秒淡入下一个</translation>
    </message>
    <message>
        <source>No shots yet: add the schemes to show and title cards between them.</source>
        <translation>还没有镜头：添加要展示的方案，并在其间加入标题卡。</translation>
    </message>
    <message numerus="yes">
        <source>%n shot(s), %1 s in all</source>
        <translation>
            <numerusform>%n 个镜头，共 %1 秒</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>sight::SightActions</name>
    <message>
        <source>Save Sight &amp;Report…</source>
        <translation>保存视距报告(&amp;R)…</translation>
    </message>
    <message>
        <source>CSV files (*.csv)</source>
        <translation>CSV 文件 (*.csv)</translation>
    </message>
    <message>
        <source>There is no scheme to report on.</source>
        <translation>没有可报告的方案。</translation>
    </message>
    <message>
        <source>Computing the sight distance of &quot;%1&quot;…</source>
        <translation>正在计算“%1”的视距…</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>%1 sight distance.csv</source>
        <translation>%1 视距.csv</translation>
    </message>
    <message>
        <source>Save Sight Report</source>
        <translation>保存视距报告</translation>
    </message>
    <message>
        <source>Sight Distance &amp;Standard…</source>
        <translation>视距标准(&amp;S)…</translation>
    </message>
</context>
<context>
    <name>sight::SightPlot</name>
    <message>
        <source>%1  available %2 m, required %3 m</source>
        <translation>%1  可用 %2 米，需要 %3 米</translation>
    </message>
    <message>
        <source>%1 m</source>
        <translation>%1 米</translation>
    </message>
    <message>
        <source>Available sight distance</source>
        <translation>可用视距</translation>
    </message>
    <message>
        <source>Required (stopping)</source>
        <translation>所需（停车视距）</translation>
    </message>
    <message>
        <source>Vertical profile</source>
        <translation>纵断面</translation>
    </message>
    <message>
        <source>Nothing hides the lane within twice the required distance</source>
        <translation>两倍所需视距内车道无遮挡</translation>
    </message>
    <message>
        <source>Hidden by the road surface</source>
        <translation>被路面遮挡</translation>
    </message>
    <message>
        <source>Hidden by the ground</source>
        <translation>被地面遮挡</translation>
    </message>
    <message>
        <source>Hidden by a structure</source>
        <translation>被构造物遮挡</translation>
    </message>
    <message>
        <source>%1 at %2 s
Available %3 m, required %4 m
%5</source>
        <translation>%1，%2 秒
可用 %3 米，需要 %4 米
%5</translation>
    </message>
</context>
<context>
    <name>sight::SightStandardDialog</name>
    <message>
        <source>Sight Distance Standard</source>
        <translation>视距标准</translation>
    </message>
    <message>
        <source>Preset:</source>
        <translation>预设：</translation>
    </message>
    <message>
        <source> m</source>
        <translation> m</translation>
    </message>
    <message>
        <source>Eye height:</source>
        <translation>视点高度：</translation>
    </message>
    <message>
        <source>Object height:</source>
        <translation>物体高度：</translation>
    </message>
    <message>
        <source>Stopping distance from the formula d = 0.278 V t + 0.039 V² / a</source>
        <translation>停车视距按公式 d = 0.278 V t + 0.039 V² / a</translation>
    </message>
    <message>
        <source> s</source>
        <translation> s</translation>
    </message>
    <message>
        <source>Reaction time t:</source>
        <translation>反应时间 t：</translation>
    </message>
    <message>
        <source> m/s²</source>
        <translation> m/s²</translation>
    </message>
    <message>
        <source>Deceleration a:</source>
        <translation>减速度 a：</translation>
    </message>
    <message>
        <source>Design speed (km/h)</source>
        <translation>设计速度 (km/h)</translation>
    </message>
    <message>
        <source>Stopping distance (m)</source>
        <translation>停车视距 (m)</translation>
    </message>
    <message>
        <source>Add Row</source>
        <translation>添加行</translation>
    </message>
    <message>
        <source>Remove Row</source>
        <translation>删除行</translation>
    </message>
</context>
<context>
    <name>sight::SightViewActions</name>
    <message>
        <source>Sight Distance</source>
        <translation>视距</translation>
    </message>
    <message>
        <source>Sight S&amp;trip on the Timeline</source>
        <translation>时间轴上的视距条(&amp;T)</translation>
    </message>
    <message>
        <source>Sight &amp;Line in the 3D View</source>
        <translation>三维视图中的视线(&amp;L)</translation>
    </message>
    <message>
        <source>&amp;Next Sight Deficiency</source>
        <translation>下一处视距不足(&amp;N)</translation>
    </message>
    <message>
        <source>&amp;Previous Sight Deficiency</source>
        <translation>上一处视距不足(&amp;P)</translation>
    </message>
    <message>
        <source>Computing the sight distances of “%1”… %2 %</source>
        <translation>正在计算“%1”的视距… %2 %</translation>
    </message>
    <message>
        <source>No scheme to check</source>
        <translation>没有可检查的方案</translation>
    </message>
    <message>
        <source>Computing the sight distances of “%1”…</source>
        <translation>正在计算“%1”的视距…</translation>
    </message>
    <message>
        <source>Pause the playback to step through the sight deficiencies</source>
        <translation>请先暂停播放，再逐处查看视距不足</translation>
    </message>
    <message>
        <source>No sight deficiency after %1 s</source>
        <translation>%1 秒之后没有视距不足</translation>
    </message>
    <message>
        <source>No sight deficiency before %1 s</source>
        <translation>%1 秒之前没有视距不足</translation>
    </message>
    <message>
        <source>Sight deficiency at %1: %2 m seen, %3 m needed to stop</source>
        <translation>%1 处视距不足：可见 %2 米，停车需要 %3 米</translation>
    </message>
</context>
</TS>
