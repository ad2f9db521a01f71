<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ar">
<context>
    <name>MapBgfxGlobeHudController</name>
    <message>
        <source>Water network height above its real model elevation
%1 = true elevation
Up to %2 render-only lift to avoid terrain z-fighting
Right-click: animate back to %1</source>
        <translation>ارتفاع شبكة المياه فوق منسوبها الحقيقي في النموذج
%1 = المنسوب الحقيقي
حتى %2 رفع للعرض فقط لتجنب التداخل مع التضاريس
نقرة يمنى: العودة بحركة إلى %1</translation>
    </message>
    <message>
        <source>Free look: view direction
%1° = straight down
0° = straight ahead
%2° = straight up
Right-click: animate back to straight ahead
An orbit (%3 or middle mouse button) returns to the 0° to 90° tilt</source>
        <translation>نظرة حرة: اتجاه النظر
%1° = إلى الأسفل مباشرة
0° = إلى الأمام مباشرة
%2° = إلى الأعلى مباشرة
نقرة يمنى: العودة بحركة إلى الأمام مباشرة
الدوران (%3 أو زر الفأرة الأوسط) يعيد الميل من 0° إلى 90°</translation>
    </message>
    <message>
        <source>Camera tilt
%1° = near horizon
%2° = straight down
Right-click: animate back to the default tilt</source>
        <translation>ميل الكاميرا
%1° = قرب الأفق
%2° = إلى الأسفل مباشرة
نقرة يمنى: العودة بحركة إلى الميل الافتراضي</translation>
    </message>
    <message>
        <source>Distance to focus
Straight-line orbit radius to the globe point under the crosshair
The logarithmic slider spans the full Globe zoom range
Right-click: animate back to the full-globe default distance</source>
        <translation>المسافة إلى نقطة التركيز
نصف قطر المدار المستقيم إلى نقطة الكرة الأرضية تحت علامة التصويب
يغطي المنزلق اللوغاريتمي كامل مدى تكبير الكرة الأرضية
نقرة يمنى: العودة بحركة إلى المسافة الافتراضية للكرة الأرضية كاملة</translation>
    </message>
    <message>
        <source>Vertical exaggeration
Scales terrain relief and water-network elevation differences together
1.0× = true vertical scale
The separate network-height control remains a render-only lift
Right-click: animate back to 1.0×</source>
        <translation>المبالغة الرأسية
تكبّر تضاريس الأرض وفروق منسوب شبكة المياه معًا
1.0× = المقياس الرأسي الحقيقي
يبقى التحكم المنفصل بارتفاع الشبكة رفعًا للعرض فقط
نقرة يمنى: العودة بحركة إلى 1.0×</translation>
    </message>
</context>
<context>
    <name>MapBgfxHud</name>
    <message>
        <source>N</source>
        <translation>ش</translation>
    </message>
    <message>
        <source>E</source>
        <translation>ق</translation>
    </message>
    <message>
        <source>S</source>
        <translation>ج</translation>
    </message>
    <message>
        <source>W</source>
        <translation>غ</translation>
    </message>
    <message>
        <source>Compass
Click: animate back to north
Drag or mouse wheel: rotate map</source>
        <translation>البوصلة
نقرة: العودة إلى الشمال بحركة متدرجة
السحب أو عجلة الفأرة: تدوير الخريطة</translation>
    </message>
    <message>
        <source>Pan joystick
Press and push the mouse: the map pans in that direction,
faster the further you push. Release to stop. Mouse wheel: zoom.

Keys:</source>
        <translation>عصا تحريك الخريطة
اضغط وادفع الفأرة: تتحرك الخريطة في ذلك الاتجاه،
أسرع كلما دفعت أبعد. أفلت للتوقف. عجلة الفأرة: تكبير وتصغير.

المفاتيح:</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>أعلى</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>أسفل</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>يسار</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>يمين</translation>
    </message>
    <message>
        <source>
Faster: hold Shift</source>
        <translation>
أسرع: اضغط مع الاستمرار على Shift</translation>
    </message>
    <message>
        <source>Zoom in</source>
        <translation>تكبير</translation>
    </message>
    <message>
        <source>Zoom out</source>
        <translation>تصغير</translation>
    </message>
    <message>
        <source>
Mouse wheel over the joystick or here: zoom

Key: %1</source>
        <translation>
عجلة الفأرة فوق عصا التحريك أو هنا: تكبير وتصغير

المفتاح: %1</translation>
    </message>
    <message>
        <source>none</source>
        <translation>لا شيء</translation>
    </message>
    <message>
        <source>NE</source>
        <translation>ش ق</translation>
    </message>
    <message>
        <source>SE</source>
        <translation>ج ق</translation>
    </message>
    <message>
        <source>SW</source>
        <translation>ج غ</translation>
    </message>
    <message>
        <source>NW</source>
        <translation>ش غ</translation>
    </message>
    <message>
        <source>X-Ray</source>
        <translation>أشعة سينية</translation>
    </message>
    <message>
        <source>Hide</source>
        <translation>إخفاء</translation>
    </message>
    <message>
        <source>Solid</source>
        <translation>مصمت</translation>
    </message>
    <message>
        <source>Underground network display
X-Ray: show actual underground pipe sections with a distinct pattern.
Hide: let terrain hide the network normally.
Solid: show the network through terrain without an underground pattern.</source>
        <translation>عرض الشبكة تحت الأرض
أشعة سينية: إظهار مقاطع الأنابيب تحت الأرض بنمط مميز.
إخفاء: يحجب التضاريس الشبكة بشكل عادي.
مصمت: إظهار الشبكة عبر التضاريس دون نمط تحت الأرض.</translation>
    </message>
    <message>
        <source>Orbiting around the terrain at the crosshair</source>
        <translation>الدوران حول التضاريس عند علامة التصويب</translation>
    </message>
    <message>
        <source>Orbiting around the terrain at the crosshair. Release %1 to stop.</source>
        <translation>الدوران حول التضاريس عند علامة التصويب. أفلت %1 للتوقف.</translation>
    </message>
    <message>
        <source>Orbiting around the terrain at the crosshair. Release the middle mouse button to stop.</source>
        <translation>الدوران حول التضاريس عند علامة التصويب. أفلت زر الفأرة الأوسط للتوقف.</translation>
    </message>
    <message>
        <source>Looking around from the camera</source>
        <translation>النظر حولك من الكاميرا</translation>
    </message>
    <message>
        <source>Looking around from the camera. Release %1 to stop.</source>
        <translation>النظر حولك من الكاميرا. أفلت %1 للتوقف.</translation>
    </message>
    <message>
        <source>Map tiles</source>
        <translation>مربعات الخريطة</translation>
    </message>
    <message>
        <source>Terrain</source>
        <translation>التضاريس</translation>
    </message>
    <message>
        <source>wireframe</source>
        <translation>هيكل سلكي</translation>
    </message>
    <message>
        <source>map</source>
        <translation>خريطة</translation>
    </message>
    <message>
        <source>hillshade</source>
        <translation>تظليل</translation>
    </message>
    <message>
        <source>Leave the map fullscreen</source>
        <translation>الخروج من عرض الخريطة بملء الشاشة</translation>
    </message>
    <message>
        <source>Show the map fullscreen</source>
        <translation>عرض الخريطة بملء الشاشة</translation>
    </message>
    <message>
        <source>Draw the 3D globe terrain mesh as a wireframe.</source>
        <translation>رسم شبكة تضاريس الكرة ثلاثية الأبعاد كهيكل سلكي.</translation>
    </message>
    <message>
        <source>Draw map tiles as textures on the 3D globe surface.</source>
        <translation>رسم مربعات الخريطة كأنسجة على سطح الكرة ثلاثية الأبعاد.</translation>
    </message>
    <message>
        <source>Shade the 3D terrain relief, lit from the north-west.</source>
        <translation>تظليل تضاريس الأرض ثلاثية الأبعاد بإضاءة من الشمال الغربي.</translation>
    </message>
    <message>
        <source>Mouse and keyboard controls of the 3D map</source>
        <translation>عناصر تحكم الفأرة ولوحة المفاتيح للخريطة ثلاثية الأبعاد</translation>
    </message>
    <message>
        <source>Flip</source>
        <translation>عكس</translation>
    </message>
    <message>
        <source>Diverging</source>
        <translation>متباعدة</translation>
    </message>
    <message>
        <source>Sequential</source>
        <translation>متتابعة</translation>
    </message>
    <message>
        <source>Use %1 colors</source>
        <translation>استخدام ألوان %1</translation>
    </message>
    <message>
        <source>Flip color direction</source>
        <translation>عكس اتجاه الألوان</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>إعادة تعيين</translation>
    </message>
    <message>
        <source>%1 · flipped</source>
        <translation>%1 · معكوس</translation>
    </message>
    <message>
        <source>Minimum: %1%3
Maximum: %2%3
Colors: %4
Click to choose colors</source>
        <translation>الحد الأدنى: %1%3
الحد الأقصى: %2%3
الألوان: %4
انقر لاختيار الألوان</translation>
    </message>
    <message>
        <source>%1 · uniform</source>
        <translation>%1 · موحد</translation>
    </message>
    <message>
        <source>No finite values</source>
        <translation>لا توجد قيم محدودة</translation>
    </message>
    <message>
        <source>Left drag</source>
        <translation>السحب بالزر الأيسر</translation>
    </message>
    <message>
        <source>Pan the map</source>
        <translation>تحريك الخريطة</translation>
    </message>
    <message>
        <source>Mouse wheel</source>
        <translation>عجلة الفأرة</translation>
    </message>
    <message>
        <source>Zoom to the crosshair</source>
        <translation>التكبير نحو علامة التصويب</translation>
    </message>
    <message>
        <source>Hold %1, move mouse</source>
        <translation>اضغط مع الاستمرار على %1 وحرّك الفأرة</translation>
    </message>
    <message>
        <source>Orbit around the terrain at the crosshair</source>
        <translation>الدوران حول التضاريس عند علامة التصويب</translation>
    </message>
    <message>
        <source>Middle drag</source>
        <translation>السحب بالزر الأوسط</translation>
    </message>
    <message>
        <source>Look around from the camera</source>
        <translation>النظر حولك من الكاميرا</translation>
    </message>
    <message>
        <source>Pan</source>
        <translation>تحريك</translation>
    </message>
    <message>
        <source>Shift + pan keys</source>
        <translation>Shift + مفاتيح التحريك</translation>
    </message>
    <message>
        <source>Pan faster</source>
        <translation>تحريك أسرع</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>تكبير وتصغير</translation>
    </message>
    <message>
        <source>3D map controls</source>
        <translation>عناصر التحكم في الخريطة ثلاثية الأبعاد</translation>
    </message>
    <message>
        <source>Keys: Settings &gt; Keyboard Shortcuts</source>
        <translation>المفاتيح: الإعدادات &gt; اختصارات لوحة المفاتيح</translation>
    </message>
    <message numerus="yes">
        <source>%n active</source>
        <translation>
            <numerusform>%n نشطة</numerusform>
            <numerusform>%n نشطة</numerusform>
            <numerusform>%n نشطتان</numerusform>
            <numerusform>%n نشطة</numerusform>
            <numerusform>%n نشطة</numerusform>
            <numerusform>%n نشطة</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source> · %n queued</source>
        <translation>
            <numerusform> · %n في الانتظار</numerusform>
            <numerusform> · %n في الانتظار</numerusform>
            <numerusform> · %n في الانتظار</numerusform>
            <numerusform> · %n في الانتظار</numerusform>
            <numerusform> · %n في الانتظار</numerusform>
            <numerusform> · %n في الانتظار</numerusform>
        </translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>إلغاء</translation>
    </message>
    <message>
        <source>Terrain mesh</source>
        <translation>شبكة التضاريس</translation>
    </message>
    <message>
        <source>building…</source>
        <translation>جارٍ الإنشاء…</translation>
    </message>
</context>
</TS>
