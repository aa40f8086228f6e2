/*Output C file translated by YACC
 *Tarvik Final Project
 *Quennold Dec 17, 2002
 */

#include<stdlib.h>
#include<stdio.h>
int f(int a, int b)
{
int i, j, s;

s = 0; 
while (i == a)
{
while (j >= b)
{
j = j - 1;
while (s != 0)
{
s = s * 2;
}
;
}
;
i = i + 1;
}
; 
while (a <= b)
{
a = a + 1;
}
; 
while (a > b)
{
b = b + 1;
}
; 
while (a < b)
{
a = (a + 1) * 2 - b;
}
; 
return s;
}


main(argc, argv )
int argc; char **argv;
{
++argv, --argc;  /* skip over program name */
if ( argc == 2 )  /* match argument count with main function */
	printf("%d\n", f(atoi(argv[0]), atoi(argv[1])));
else
	printf("Input Error: argument count does not match to main function f\n");
}