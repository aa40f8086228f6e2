/*Output C file translated by YACC
 *Tarvik Final Project
 *Quennold Dec 17, 2002
 */

#include<stdlib.h>
#include<stdio.h>
int gcd(int a, int b)
{
int result;

while (a != b)
{
while (a > b)
{
a = a - b;
}
;
while (b > a)
{
b = b - a;
}
;
}
; 
result = a; 
return result;
}


main(argc, argv )
int argc; char **argv;
{
++argv, --argc;  /* skip over program name */
if ( argc == 2 )  /* match argument count with main function */
	printf("%d\n", gcd(atoi(argv[0]), atoi(argv[1])));
else
	printf("Input Error: argument count does not match to main function gcd\n");
}