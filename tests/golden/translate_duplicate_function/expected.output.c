/*Output C file translated by YACC
 *Tarvik Final Project
 *Quennold Dec 17, 2002
 */

#include<stdlib.h>
#include<stdio.h>
int f(int a)
{
int x;

x = a; 
return x;
}


int g(int c, int b)
{
int w, z, y;

z = c + /*Undeclared ID used in assignment, declared by parser*/w; 
y = b; 
return z;
}


main(argc, argv )
int argc; char **argv;
{
++argv, --argc;  /* skip over program name */
if ( argc == 2 )  /* match argument count with main function */
	printf("%d\n", g(atoi(argv[0]), atoi(argv[1])));
else
	printf("Input Error: argument count does not match to main function g\n");
}