<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>MapBgfxGlobeHudController</name>
    <message>
        <source>Water network height above its real model elevation
%1 = true elevation
Up to %2 render-only lift to avoid terrain z-fighting
Right-click: animate back to %1</source>
        <translation>Höhe des Wassernetzes über seiner echten Modellhöhe
%1 = echte Höhe
Bis zu %2 reine Darstellungsanhebung gegen Überlagerung mit dem Gelände
Rechtsklick: zurück auf %1 animieren</translation>
    </message>
    <message>
        <source>Free look: view direction
%1° = straight down
0° = straight ahead
%2° = straight up
Right-click: animate back to straight ahead
An orbit (%3 or middle mouse button) returns to the 0° to 90° tilt</source>
        <translation>Freie Sicht: Blickrichtung
%1° = gerade nach unten
0° = geradeaus
%2° = gerade nach oben
Rechtsklick: zurück auf geradeaus animieren
Ein Umkreisen (%3 oder mittlere Maustaste) kehrt zur Neigung von 0° bis 90° zurück</translation>
    </message>
    <message>
        <source>Camera tilt
%1° = near horizon
%2° = straight down
Right-click: animate back to the default tilt</source>
        <translation>Kameraneigung
%1° = nahe dem Horizont
%2° = gerade nach unten
Rechtsklick: zurück auf die Standardneigung animieren</translation>
    </message>
    <message>
        <source>Distance to focus
Straight-line orbit radius to the globe point under the crosshair
The logarithmic slider spans the full Globe zoom range
Right-click: animate back to the full-globe default distance</source>
        <translation>Abstand zum Fokus
Geradliniger Umkreisradius zum Globuspunkt unter dem Fadenkreuz
Der logarithmische Regler umfasst den ganzen Zoombereich des Globus
Rechtsklick: zurück auf den Standardabstand des ganzen Globus animieren</translation>
    </message>
    <message>
        <source>Vertical exaggeration
Scales terrain relief and water-network elevation differences together
1.0× = true vertical scale
The separate network-height control remains a render-only lift
Right-click: animate back to 1.0×</source>
        <translation>Vertikale Überhöhung
Skaliert Geländerelief und Höhenunterschiede des Wassernetzes gemeinsam
1.0× = wahrer vertikaler Maßstab
Die getrennte Netzhöhe bleibt eine reine Darstellungsanhebung
Rechtsklick: zurück auf 1.0× animieren</translation>
    </message>
</context>
<context>
    <name>MapBgfxHud</name>
    <message>
        <source>N</source>
        <translation>N</translation>
    </message>
    <message>
        <source>E</source>
        <translation>O</translation>
    </message>
    <message>
        <source>S</source>
        <translation>S</translation>
    </message>
    <message>
        <source>W</source>
        <translation>W</translation>
    </message>
    <message>
        <source>Compass
Click: animate back to north
Drag or mouse wheel: rotate map</source>
        <translation>Kompass
Klick: zurück nach Norden drehen
Ziehen oder Mausrad: Karte drehen</translation>
    </message>
    <message>
        <source>Pan joystick
Press and push the mouse: the map pans in that direction,
faster the further you push. Release to stop. Mouse wheel: zoom.

Keys:</source>
        <translation>Verschiebe-Joystick
Maus drücken und schieben: die Karte verschiebt sich in diese Richtung,
je weiter, desto schneller. Loslassen zum Anhalten. Mausrad: zoomen.

Tasten:</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>Hoch</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>Runter</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>Links</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>Rechts</translation>
    </message>
    <message>
        <source>
Faster: hold Shift</source>
        <translation>
Schneller: Umschalt halten</translation>
    </message>
    <message>
        <source>Zoom in</source>
        <translation>Vergrößern</translation>
    </message>
    <message>
        <source>Zoom out</source>
        <translation>Verkleinern</translation>
    </message>
    <message>
        <source>
Mouse wheel over the joystick or here: zoom

Key: %1</source>
        <translation>
Mausrad über dem Joystick oder hier: zoomen

Taste: %1</translation>
    </message>
    <message>
        <source>none</source>
        <translation>keine</translation>
    </message>
    <message>
        <source>NE</source>
        <translation>NO</translation>
    </message>
    <message>
        <source>SE</source>
        <translation>SO</translation>
    </message>
    <message>
        <source>SW</source>
        <translation>SW</translation>
    </message>
    <message>
        <source>NW</source>
        <translation>NW</translation>
    </message>
    <message>
        <source>X-Ray</source>
        <translation>Röntgen</translation>
    </message>
    <message>
        <source>Hide</source>
        <translation>Verbergen</translation>
    </message>
    <message>
        <source>Solid</source>
        <translation>Fest</translation>
    </message>
    <message>
        <source>Underground network display
X-Ray: show actual underground pipe sections with a distinct pattern.
Hide: let terrain hide the network normally.
Solid: show the network through terrain without an underground pattern.</source>
        <translation>Darstellung des unterirdischen Netzes
Röntgen: unterirdische Rohrabschnitte mit eigenem Muster zeigen.
Verbergen: das Gelände verdeckt das Netz wie gewohnt.
Fest: das Netz durch das Gelände ohne Untergrundmuster zeigen.</translation>
    </message>
    <message>
        <source>Orbiting around the terrain at the crosshair</source>
        <translation>Umkreisen des Geländes am Fadenkreuz</translation>
    </message>
    <message>
        <source>Orbiting around the terrain at the crosshair. Release %1 to stop.</source>
        <translation>Umkreisen des Geländes am Fadenkreuz. %1 loslassen zum Anhalten.</translation>
    </message>
    <message>
        <source>Orbiting around the terrain at the crosshair. Release the middle mouse button to stop.</source>
        <translation>Umkreisen des Geländes am Fadenkreuz. Mittlere Maustaste loslassen zum Anhalten.</translation>
    </message>
    <message>
        <source>Looking around from the camera</source>
        <translation>Umschauen von der Kamera aus</translation>
    </message>
    <message>
        <source>Looking around from the camera. Release %1 to stop.</source>
        <translation>Umschauen von der Kamera aus. %1 loslassen zum Anhalten.</translation>
    </message>
    <message>
        <source>Map tiles</source>
        <translation>Kartenkacheln</translation>
    </message>
    <message>
        <source>Terrain</source>
        <translation>Gelände</translation>
    </message>
    <message>
        <source>wireframe</source>
        <translation>Drahtgitter</translation>
    </message>
    <message>
        <source>map</source>
        <translation>Karte</translation>
    </message>
    <message>
        <source>hillshade</source>
        <translation>Schummerung</translation>
    </message>
    <message>
        <source>Leave the map fullscreen</source>
        <translation>Vollbild der Karte verlassen</translation>
    </message>
    <message>
        <source>Show the map fullscreen</source>
        <translation>Karte im Vollbild zeigen</translation>
    </message>
    <message>
        <source>Draw the 3D globe terrain mesh as a wireframe.</source>
        <translation>Das Geländenetz des 3D-Globus als Drahtgitter zeichnen.</translation>
    </message>
    <message>
        <source>Draw map tiles as textures on the 3D globe surface.</source>
        <translation>Kartenkacheln als Texturen auf der Oberfläche des 3D-Globus zeichnen.</translation>
    </message>
    <message>
        <source>Shade the 3D terrain relief, lit from the north-west.</source>
        <translation>Das 3D-Geländerelief schattieren, beleuchtet von Nordwesten.</translation>
    </message>
    <message>
        <source>Mouse and keyboard controls of the 3D map</source>
        <translation>Maus- und Tastatursteuerung der 3D-Karte</translation>
    </message>
    <message>
        <source>Flip</source>
        <translation>Umkehren</translation>
    </message>
    <message>
        <source>Diverging</source>
        <translation>Divergierend</translation>
    </message>
    <message>
        <source>Sequential</source>
        <translation>Sequenziell</translation>
    </message>
    <message>
        <source>Use %1 colors</source>
        <translation>Farben %1 verwenden</translation>
    </message>
    <message>
        <source>Flip color direction</source>
        <translation>Farbrichtung umkehren</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Zurücksetzen</translation>
    </message>
    <message>
        <source>%1 · flipped</source>
        <translation>%1 · umgekehrt</translation>
    </message>
    <message>
        <source>Minimum: %1%3
Maximum: %2%3
Colors: %4
Click to choose colors</source>
        <translation>Minimum: %1%3
Maximum: %2%3
Farben: %4
Klicken, um Farben zu wählen</translation>
    </message>
    <message>
        <source>%1 · uniform</source>
        <translation>%1 · einheitlich</translation>
    </message>
    <message>
        <source>No finite values</source>
        <translation>Keine endlichen Werte</translation>
    </message>
    <message>
        <source>Left drag</source>
        <translation>Ziehen mit links</translation>
    </message>
    <message>
        <source>Pan the map</source>
        <translation>Karte verschieben</translation>
    </message>
    <message>
        <source>Mouse wheel</source>
        <translation>Mausrad</translation>
    </message>
    <message>
        <source>Zoom to the crosshair</source>
        <translation>Zum Fadenkreuz zoomen</translation>
    </message>
    <message>
        <source>Hold %1, move mouse</source>
        <translation>%1 halten, Maus bewegen</translation>
    </message>
    <message>
        <source>Orbit around the terrain at the crosshair</source>
        <translation>Gelände am Fadenkreuz umkreisen</translation>
    </message>
    <message>
        <source>Middle drag</source>
        <translation>Ziehen mit der mittleren Taste</translation>
    </message>
    <message>
        <source>Look around from the camera</source>
        <translation>Von der Kamera aus umschauen</translation>
    </message>
    <message>
        <source>Pan</source>
        <translation>Verschieben</translation>
    </message>
    <message>
        <source>Shift + pan keys</source>
        <translation>Umschalt + Verschiebetasten</translation>
    </message>
    <message>
        <source>Pan faster</source>
        <translation>Schneller verschieben</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>Zoomen</translation>
    </message>
    <message>
        <source>3D map controls</source>
        <translation>Steuerung der 3D-Karte</translation>
    </message>
    <message>
        <source>Keys: Settings &gt; Keyboard Shortcuts</source>
        <translation>Tasten: Einstellungen &gt; Tastenkürzel</translation>
    </message>
    <message numerus="yes">
        <source>%n active</source>
        <translation>
            <numerusform>%n aktiv</numerusform>
            <numerusform>%n aktiv</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source> · %n queued</source>
        <translation>
            <numerusform> · %n wartend</numerusform>
            <numerusform> · %n wartend</numerusform>
        </translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Terrain mesh</source>
        <translation>Geländenetz</translation>
    </message>
    <message>
        <source>building…</source>
        <translation>wird erstellt…</translation>
    </message>
</context>
</TS>
