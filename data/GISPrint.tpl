# The page template of the template print. Boxes are in percent of the
# printable area: item slot left top width height [alignment size].
KARVELIN PRINT TEMPLATE 1
text    1   0  0 100  6  center 20
text    2   0  6 100  4  center 12
map     1   0 12 100 72
legend  1   0 86  60 14
scale   1  64 88  28  8
arrow   1  94 86   6 12
