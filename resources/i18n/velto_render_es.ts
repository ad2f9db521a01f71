<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es">
<context>
    <name>MapBgfxGlobeHudController</name>
    <message>
        <source>Water network height above its real model elevation
%1 = true elevation
Up to %2 render-only lift to avoid terrain z-fighting
Right-click: animate back to %1</source>
        <translation>Altura de la red de agua sobre su elevación real del modelo
%1 = elevación real
Hasta %2 de elevación solo visual para evitar el solapamiento con el terreno
Clic derecho: animar de vuelta a %1</translation>
    </message>
    <message>
        <source>Free look: view direction
%1° = straight down
0° = straight ahead
%2° = straight up
Right-click: animate back to straight ahead
An orbit (%3 or middle mouse button) returns to the 0° to 90° tilt</source>
        <translation>Vista libre: dirección de la mirada
%1° = recto hacia abajo
0° = recto al frente
%2° = recto hacia arriba
Clic derecho: animar de vuelta a recto al frente
Una órbita (%3 o botón central del ratón) vuelve a la inclinación de 0° a 90°</translation>
    </message>
    <message>
        <source>Camera tilt
%1° = near horizon
%2° = straight down
Right-click: animate back to the default tilt</source>
        <translation>Inclinación de la cámara
%1° = cerca del horizonte
%2° = recto hacia abajo
Clic derecho: animar de vuelta a la inclinación predeterminada</translation>
    </message>
    <message>
        <source>Distance to focus
Straight-line orbit radius to the globe point under the crosshair
The logarithmic slider spans the full Globe zoom range
Right-click: animate back to the full-globe default distance</source>
        <translation>Distancia al foco
Radio de órbita en línea recta hasta el punto del globo bajo la mira
El control logarítmico abarca todo el rango de zoom del globo
Clic derecho: animar de vuelta a la distancia predeterminada del globo completo</translation>
    </message>
    <message>
        <source>Vertical exaggeration
Scales terrain relief and water-network elevation differences together
1.0× = true vertical scale
The separate network-height control remains a render-only lift
Right-click: animate back to 1.0×</source>
        <translation>Exageración vertical
Escala juntos el relieve del terreno y las diferencias de elevación de la red de agua
1.0× = escala vertical real
El control separado de altura de la red sigue siendo una elevación solo visual
Clic derecho: animar de vuelta a 1.0×</translation>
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
        <translation>E</translation>
    </message>
    <message>
        <source>S</source>
        <translation>S</translation>
    </message>
    <message>
        <source>W</source>
        <translation>O</translation>
    </message>
    <message>
        <source>Compass
Click: animate back to north
Drag or mouse wheel: rotate map</source>
        <translation>Brújula
Clic: volver al norte con animación
Arrastrar o rueda del ratón: girar el mapa</translation>
    </message>
    <message>
        <source>Pan joystick
Press and push the mouse: the map pans in that direction,
faster the further you push. Release to stop. Mouse wheel: zoom.

Keys:</source>
        <translation>Joystick de desplazamiento
Pulse y empuje el ratón: el mapa se desplaza en esa dirección,
más rápido cuanto más empuje. Suelte para parar. Rueda del ratón: zoom.

Teclas:</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>Arriba</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>Abajo</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>Izquierda</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>Derecha</translation>
    </message>
    <message>
        <source>
Faster: hold Shift</source>
        <translation>
Más rápido: mantenga Mayús</translation>
    </message>
    <message>
        <source>Zoom in</source>
        <translation>Acercar</translation>
    </message>
    <message>
        <source>Zoom out</source>
        <translation>Alejar</translation>
    </message>
    <message>
        <source>
Mouse wheel over the joystick or here: zoom

Key: %1</source>
        <translation>
Rueda del ratón sobre el joystick o aquí: zoom

Tecla: %1</translation>
    </message>
    <message>
        <source>none</source>
        <translation>ninguna</translation>
    </message>
    <message>
        <source>NE</source>
        <translation>NE</translation>
    </message>
    <message>
        <source>SE</source>
        <translation>SE</translation>
    </message>
    <message>
        <source>SW</source>
        <translation>SO</translation>
    </message>
    <message>
        <source>NW</source>
        <translation>NO</translation>
    </message>
    <message>
        <source>X-Ray</source>
        <translation>Rayos X</translation>
    </message>
    <message>
        <source>Hide</source>
        <translation>Ocultar</translation>
    </message>
    <message>
        <source>Solid</source>
        <translation>Sólido</translation>
    </message>
    <message>
        <source>Underground network display
X-Ray: show actual underground pipe sections with a distinct pattern.
Hide: let terrain hide the network normally.
Solid: show the network through terrain without an underground pattern.</source>
        <translation>Visualización de la red subterránea
Rayos X: mostrar los tramos de tubería subterráneos con un patrón propio.
Ocultar: el terreno oculta la red con normalidad.
Sólido: mostrar la red a través del terreno sin patrón subterráneo.</translation>
    </message>
    <message>
        <source>Orbiting around the terrain at the crosshair</source>
        <translation>Orbitando alrededor del terreno en la cruz</translation>
    </message>
    <message>
        <source>Orbiting around the terrain at the crosshair. Release %1 to stop.</source>
        <translation>Orbitando alrededor del terreno en la cruz. Suelte %1 para parar.</translation>
    </message>
    <message>
        <source>Orbiting around the terrain at the crosshair. Release the middle mouse button to stop.</source>
        <translation>Orbitando alrededor del terreno en la cruz. Suelte el botón central del ratón para parar.</translation>
    </message>
    <message>
        <source>Looking around from the camera</source>
        <translation>Mirando alrededor desde la cámara</translation>
    </message>
    <message>
        <source>Looking around from the camera. Release %1 to stop.</source>
        <translation>Mirando alrededor desde la cámara. Suelte %1 para parar.</translation>
    </message>
    <message>
        <source>Map tiles</source>
        <translation>Teselas del mapa</translation>
    </message>
    <message>
        <source>Terrain</source>
        <translation>Terreno</translation>
    </message>
    <message>
        <source>wireframe</source>
        <translation>malla</translation>
    </message>
    <message>
        <source>map</source>
        <translation>mapa</translation>
    </message>
    <message>
        <source>hillshade</source>
        <translation>sombreado</translation>
    </message>
    <message>
        <source>Leave the map fullscreen</source>
        <translation>Salir del mapa a pantalla completa</translation>
    </message>
    <message>
        <source>Show the map fullscreen</source>
        <translation>Mostrar el mapa a pantalla completa</translation>
    </message>
    <message>
        <source>Draw the 3D globe terrain mesh as a wireframe.</source>
        <translation>Dibujar la malla del terreno del globo 3D como alambre.</translation>
    </message>
    <message>
        <source>Draw map tiles as textures on the 3D globe surface.</source>
        <translation>Dibujar las teselas del mapa como texturas sobre el globo 3D.</translation>
    </message>
    <message>
        <source>Shade the 3D terrain relief, lit from the north-west.</source>
        <translation>Sombrear el relieve 3D del terreno, iluminado desde el noroeste.</translation>
    </message>
    <message>
        <source>Mouse and keyboard controls of the 3D map</source>
        <translation>Controles de ratón y teclado del mapa 3D</translation>
    </message>
    <message>
        <source>Flip</source>
        <translation>Invertir</translation>
    </message>
    <message>
        <source>Diverging</source>
        <translation>Divergentes</translation>
    </message>
    <message>
        <source>Sequential</source>
        <translation>Secuenciales</translation>
    </message>
    <message>
        <source>Use %1 colors</source>
        <translation>Usar los colores %1</translation>
    </message>
    <message>
        <source>Flip color direction</source>
        <translation>Invertir el sentido de los colores</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Restablecer</translation>
    </message>
    <message>
        <source>%1 · flipped</source>
        <translation>%1 · invertido</translation>
    </message>
    <message>
        <source>Minimum: %1%3
Maximum: %2%3
Colors: %4
Click to choose colors</source>
        <translation>Mínimo: %1%3
Máximo: %2%3
Colores: %4
Haga clic para elegir los colores</translation>
    </message>
    <message>
        <source>%1 · uniform</source>
        <translation>%1 · uniforme</translation>
    </message>
    <message>
        <source>No finite values</source>
        <translation>Sin valores finitos</translation>
    </message>
    <message>
        <source>Left drag</source>
        <translation>Arrastrar con el botón izquierdo</translation>
    </message>
    <message>
        <source>Pan the map</source>
        <translation>Desplazar el mapa</translation>
    </message>
    <message>
        <source>Mouse wheel</source>
        <translation>Rueda del ratón</translation>
    </message>
    <message>
        <source>Zoom to the crosshair</source>
        <translation>Zoom hacia la cruz</translation>
    </message>
    <message>
        <source>Hold %1, move mouse</source>
        <translation>Mantenga %1 y mueva el ratón</translation>
    </message>
    <message>
        <source>Orbit around the terrain at the crosshair</source>
        <translation>Orbitar alrededor del terreno en la cruz</translation>
    </message>
    <message>
        <source>Middle drag</source>
        <translation>Arrastrar con el botón central</translation>
    </message>
    <message>
        <source>Look around from the camera</source>
        <translation>Mirar alrededor desde la cámara</translation>
    </message>
    <message>
        <source>Pan</source>
        <translation>Desplazar</translation>
    </message>
    <message>
        <source>Shift + pan keys</source>
        <translation>Mayús + teclas de desplazamiento</translation>
    </message>
    <message>
        <source>Pan faster</source>
        <translation>Desplazar más rápido</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>3D map controls</source>
        <translation>Controles del mapa 3D</translation>
    </message>
    <message>
        <source>Keys: Settings &gt; Keyboard Shortcuts</source>
        <translation>Teclas: Ajustes &gt; Atajos de teclado</translation>
    </message>
    <message numerus="yes">
        <source>%n active</source>
        <translation>
            <numerusform>%n activa</numerusform>
            <numerusform>%n activas</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source> · %n queued</source>
        <translation>
            <numerusform> · %n en cola</numerusform>
            <numerusform> · %n en cola</numerusform>
        </translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Terrain mesh</source>
        <translation>Malla del terreno</translation>
    </message>
    <message>
        <source>building…</source>
        <translation>construyendo…</translation>
    </message>
</context>
</TS>
