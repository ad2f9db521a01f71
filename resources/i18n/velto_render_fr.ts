<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>MapBgfxGlobeHudController</name>
    <message>
        <source>Water network height above its real model elevation
%1 = true elevation
Up to %2 render-only lift to avoid terrain z-fighting
Right-click: animate back to %1</source>
        <translation>Hauteur du réseau d&apos;eau au-dessus de son altitude réelle de modèle
%1 = altitude réelle
Jusqu&apos;à %2 de surélévation d&apos;affichage seulement, contre le chevauchement avec le terrain
Clic droit : revenir en animation à %1</translation>
    </message>
    <message>
        <source>Free look: view direction
%1° = straight down
0° = straight ahead
%2° = straight up
Right-click: animate back to straight ahead
An orbit (%3 or middle mouse button) returns to the 0° to 90° tilt</source>
        <translation>Vue libre : direction du regard
%1° = droit vers le bas
0° = droit devant
%2° = droit vers le haut
Clic droit : revenir en animation à droit devant
Une orbite (%3 ou bouton central de la souris) revient à l&apos;inclinaison de 0° à 90°</translation>
    </message>
    <message>
        <source>Camera tilt
%1° = near horizon
%2° = straight down
Right-click: animate back to the default tilt</source>
        <translation>Inclinaison de la caméra
%1° = près de l&apos;horizon
%2° = droit vers le bas
Clic droit : revenir en animation à l&apos;inclinaison par défaut</translation>
    </message>
    <message>
        <source>Distance to focus
Straight-line orbit radius to the globe point under the crosshair
The logarithmic slider spans the full Globe zoom range
Right-click: animate back to the full-globe default distance</source>
        <translation>Distance au point visé
Rayon d&apos;orbite en ligne droite jusqu&apos;au point du globe sous le réticule
Le curseur logarithmique couvre toute la plage de zoom du globe
Clic droit : revenir en animation à la distance par défaut du globe entier</translation>
    </message>
    <message>
        <source>Vertical exaggeration
Scales terrain relief and water-network elevation differences together
1.0× = true vertical scale
The separate network-height control remains a render-only lift
Right-click: animate back to 1.0×</source>
        <translation>Exagération verticale
Met à l&apos;échelle ensemble le relief du terrain et les écarts d&apos;altitude du réseau d&apos;eau
1.0× = échelle verticale réelle
La hauteur séparée du réseau reste une surélévation d&apos;affichage seulement
Clic droit : revenir en animation à 1.0×</translation>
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
        <translation>Boussole
Clic : revenir au nord en animation
Glisser ou molette : faire pivoter la carte</translation>
    </message>
    <message>
        <source>Pan joystick
Press and push the mouse: the map pans in that direction,
faster the further you push. Release to stop. Mouse wheel: zoom.

Keys:</source>
        <translation>Joystick de déplacement
Appuyez et poussez la souris : la carte se déplace dans cette direction,
d’autant plus vite que vous poussez loin. Relâchez pour arrêter. Molette : zoom.

Touches :</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>Haut</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>Bas</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>Gauche</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>Droite</translation>
    </message>
    <message>
        <source>
Faster: hold Shift</source>
        <translation>
Plus vite : maintenez Maj</translation>
    </message>
    <message>
        <source>Zoom in</source>
        <translation>Zoom avant</translation>
    </message>
    <message>
        <source>Zoom out</source>
        <translation>Zoom arrière</translation>
    </message>
    <message>
        <source>
Mouse wheel over the joystick or here: zoom

Key: %1</source>
        <translation>
Molette sur le joystick ou ici : zoom

Touche : %1</translation>
    </message>
    <message>
        <source>none</source>
        <translation>aucune</translation>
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
        <translation>Rayons X</translation>
    </message>
    <message>
        <source>Hide</source>
        <translation>Masquer</translation>
    </message>
    <message>
        <source>Solid</source>
        <translation>Plein</translation>
    </message>
    <message>
        <source>Underground network display
X-Ray: show actual underground pipe sections with a distinct pattern.
Hide: let terrain hide the network normally.
Solid: show the network through terrain without an underground pattern.</source>
        <translation>Affichage du réseau souterrain
Rayons X : montrer les tronçons souterrains avec un motif distinct.
Masquer : le terrain cache le réseau normalement.
Plein : montrer le réseau à travers le terrain sans motif souterrain.</translation>
    </message>
    <message>
        <source>Orbiting around the terrain at the crosshair</source>
        <translation>Orbite autour du terrain au réticule</translation>
    </message>
    <message>
        <source>Orbiting around the terrain at the crosshair. Release %1 to stop.</source>
        <translation>Orbite autour du terrain au réticule. Relâchez %1 pour arrêter.</translation>
    </message>
    <message>
        <source>Orbiting around the terrain at the crosshair. Release the middle mouse button to stop.</source>
        <translation>Orbite autour du terrain au réticule. Relâchez le bouton du milieu pour arrêter.</translation>
    </message>
    <message>
        <source>Looking around from the camera</source>
        <translation>Regard autour depuis la caméra</translation>
    </message>
    <message>
        <source>Looking around from the camera. Release %1 to stop.</source>
        <translation>Regard autour depuis la caméra. Relâchez %1 pour arrêter.</translation>
    </message>
    <message>
        <source>Map tiles</source>
        <translation>Tuiles de carte</translation>
    </message>
    <message>
        <source>Terrain</source>
        <translation>Terrain</translation>
    </message>
    <message>
        <source>wireframe</source>
        <translation>filaire</translation>
    </message>
    <message>
        <source>map</source>
        <translation>carte</translation>
    </message>
    <message>
        <source>hillshade</source>
        <translation>ombrage</translation>
    </message>
    <message>
        <source>Leave the map fullscreen</source>
        <translation>Quitter la carte en plein écran</translation>
    </message>
    <message>
        <source>Show the map fullscreen</source>
        <translation>Afficher la carte en plein écran</translation>
    </message>
    <message>
        <source>Draw the 3D globe terrain mesh as a wireframe.</source>
        <translation>Dessiner le maillage du terrain du globe 3D en filaire.</translation>
    </message>
    <message>
        <source>Draw map tiles as textures on the 3D globe surface.</source>
        <translation>Dessiner les tuiles de carte comme textures sur le globe 3D.</translation>
    </message>
    <message>
        <source>Shade the 3D terrain relief, lit from the north-west.</source>
        <translation>Ombrer le relief 3D du terrain, éclairé depuis le nord-ouest.</translation>
    </message>
    <message>
        <source>Mouse and keyboard controls of the 3D map</source>
        <translation>Commandes souris et clavier de la carte 3D</translation>
    </message>
    <message>
        <source>Flip</source>
        <translation>Inverser</translation>
    </message>
    <message>
        <source>Diverging</source>
        <translation>Divergentes</translation>
    </message>
    <message>
        <source>Sequential</source>
        <translation>Séquentielles</translation>
    </message>
    <message>
        <source>Use %1 colors</source>
        <translation>Utiliser les couleurs %1</translation>
    </message>
    <message>
        <source>Flip color direction</source>
        <translation>Inverser le sens des couleurs</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Réinitialiser</translation>
    </message>
    <message>
        <source>%1 · flipped</source>
        <translation>%1 · inversé</translation>
    </message>
    <message>
        <source>Minimum: %1%3
Maximum: %2%3
Colors: %4
Click to choose colors</source>
        <translation>Minimum : %1%3
Maximum : %2%3
Couleurs : %4
Cliquez pour choisir les couleurs</translation>
    </message>
    <message>
        <source>%1 · uniform</source>
        <translation>%1 · uniforme</translation>
    </message>
    <message>
        <source>No finite values</source>
        <translation>Aucune valeur finie</translation>
    </message>
    <message>
        <source>Left drag</source>
        <translation>Glisser avec le bouton gauche</translation>
    </message>
    <message>
        <source>Pan the map</source>
        <translation>Déplacer la carte</translation>
    </message>
    <message>
        <source>Mouse wheel</source>
        <translation>Molette</translation>
    </message>
    <message>
        <source>Zoom to the crosshair</source>
        <translation>Zoomer vers le réticule</translation>
    </message>
    <message>
        <source>Hold %1, move mouse</source>
        <translation>Maintenez %1, déplacez la souris</translation>
    </message>
    <message>
        <source>Orbit around the terrain at the crosshair</source>
        <translation>Orbiter autour du terrain au réticule</translation>
    </message>
    <message>
        <source>Middle drag</source>
        <translation>Glisser avec le bouton du milieu</translation>
    </message>
    <message>
        <source>Look around from the camera</source>
        <translation>Regarder autour depuis la caméra</translation>
    </message>
    <message>
        <source>Pan</source>
        <translation>Déplacer</translation>
    </message>
    <message>
        <source>Shift + pan keys</source>
        <translation>Maj + touches de déplacement</translation>
    </message>
    <message>
        <source>Pan faster</source>
        <translation>Déplacer plus vite</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>3D map controls</source>
        <translation>Commandes de la carte 3D</translation>
    </message>
    <message>
        <source>Keys: Settings &gt; Keyboard Shortcuts</source>
        <translation>Touches : Paramètres &gt; Raccourcis clavier</translation>
    </message>
    <message numerus="yes">
        <source>%n active</source>
        <translation>
            <numerusform>%n active</numerusform>
            <numerusform>%n actives</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source> · %n queued</source>
        <translation>
            <numerusform> · %n en attente</numerusform>
            <numerusform> · %n en attente</numerusform>
        </translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Terrain mesh</source>
        <translation>Maillage du terrain</translation>
    </message>
    <message>
        <source>building…</source>
        <translation>construction…</translation>
    </message>
</context>
</TS>
